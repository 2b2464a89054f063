/* A port library for wire-exact tests: the scanner's side is a script. Replies are queued
 * bytes that DDRead hands out in order; every byte the driver writes is recorded; any
 * DDRead, DDWrite or DDOpen call can be made to fail. The test executable links this
 * library, and the driver, loading "libtessport.so" / "tessport.dll" by name, gets the
 * same instance. */
#ifndef SCRIPTED_PORT_H
#define SCRIPTED_PORT_H

#include <stdint.h>

#include "tessport/tessport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ScriptCall { SCRIPT_READ = 0, SCRIPT_WRITE = 1, SCRIPT_OPEN = 2 } ScriptCall;

/* Forgets replies, records, counters and failures; the port is ready, DDGetOpsys gives 1. */
TESSPORT_API void ScriptReset(void);
TESSPORT_API void ScriptSetReady(int32_t isReadyResult);
TESSPORT_API void ScriptSetOpsys(int32_t opsys);
/* Bytes the scanner sends, appended to what is queued. */
TESSPORT_API void ScriptQueueReply(const void *bytes, uint32_t count);
/* The k-th call (1-based, counted since ScriptReset) of that kind fails; with persistent,
 * every later one too. */
TESSPORT_API void ScriptFailAt(ScriptCall call, uint32_t k, int32_t persistent);
TESSPORT_API uint32_t ScriptCallCount(ScriptCall call);
/* Copies up to capacity of the bytes written so far; returns how many were written in all. */
TESSPORT_API uint32_t ScriptWritten(void *buffer, uint32_t capacity);
TESSPORT_API uint32_t ScriptPendingReply(void);
TESSPORT_API uint32_t ScriptCloseCount(void);
TESSPORT_API int32_t ScriptIsOpen(void);
/* The arguments of the last DDInit: storage kind, root key, and the strings copied into
 * the given buffers (each of at least 64 bytes). Returns 0 when DDInit was not called. */
TESSPORT_API int32_t ScriptLastInit(uint32_t *rootKey, uint32_t *storageKind, char *path, char *name,
                                    char *productKey);

#ifdef __cplusplus
}
#endif

#endif
