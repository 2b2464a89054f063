/* libsane.so.1 for Debian's scanimage in the tests: the backend (a needed library, whose sane_*
 * entry points the program binds) and the one other symbol the program links against libsane,
 * md5_buffer. scanimage calls it only to answer a network backend's MD5 authorisation request,
 * which this backend never makes. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

void *md5_buffer(const char *buffer, size_t length, void *result) {
    (void)buffer;
    (void)length;
    (void)result;
    fputs("frontend_libsane: md5_buffer called, but the tarnwick backend asks for no authorisation\n", stderr);
    abort();
}
