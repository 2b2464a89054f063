/* libsane.so.1 for Debian's scanimage when the network client library (preloaded) is the backend
 * it drives: the one symbol the program links against libsane besides the sane_* entry points,
 * md5_buffer. scanimage calls it only to answer an MD5 authorisation request, which the server
 * never makes. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

void *md5_buffer(const char *buffer, size_t length, void *result) {
    (void)buffer;
    (void)length;
    (void)result;
    fputs("md5_stub: md5_buffer called, but the server asks for no authorisation\n", stderr);
    abort();
}
