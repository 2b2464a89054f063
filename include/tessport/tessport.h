/* The port library that carries every byte between the driver and the scanner.
 * Anyone may supply one: build a shared library named libtessport.so (Linux) or
 * tessport.dll (Windows, undecorated __stdcall exports) with these functions. */
#ifndef TESSPORT_TESSPORT_H
#define TESSPORT_TESSPORT_H

#include <stdint.h>

#ifdef _WIN32
#define TESSPORT_CALL __stdcall
#define TESSPORT_API __declspec(dllexport)
#else
#define TESSPORT_CALL
#define TESSPORT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 3 or 4 selects the registry form of DDInit. */
TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void);
/* Where the port keeps its settings; the result is ignored. */
TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t rootKey, const char *path, const char *name,
                                          uint32_t storageKind, const char *productKey);
/* 0 = the port is ready. */
TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void);
/* 0 = opened. */
TESSPORT_API int32_t TESSPORT_CALL DDOpen(void);
TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t zero);
/* 0 = exactly count bytes read / written; anything else is a failure. */
TESSPORT_API int32_t TESSPORT_CALL DDRead(void *buffer, uint32_t count);
TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void *buffer, uint32_t count);
/* Bound by the driver, never called. */
TESSPORT_API int32_t TESSPORT_CALL DDExit(void);
TESSPORT_API int32_t TESSPORT_CALL DDSave(void);

/* Optional, offered by the USB port libraries for the programs around the driver (the driver
 * does not bind them); look them up by name. */
/* The configured scanners that are present, one "vvvv:pppp@BUS:ADDRESS\n" line each (a
 * TESSPORT_USB value), as many whole lines as fit into buffer with a terminating NUL. Returns
 * the count of lines, -1 for no buffer. An open port is left as it is. */
TESSPORT_API int32_t TESSPORT_CALL DDListDevices(char *buffer, uint32_t size);
/* 1 when the last attempt to open the configured scanner (DDIsReady, DDOpen) found it present
 * but was refused for lack of permission, else 0. */
TESSPORT_API int32_t TESSPORT_CALL DDAccessDenied(void);

/* The functions' types, for a program that looks them up by name. */
typedef int32_t(TESSPORT_CALL *DDGetOpsysFunction)(void);
typedef int32_t(TESSPORT_CALL *DDInitFunction)(uint32_t rootKey, const char *path, const char *name,
                                               uint32_t storageKind, const char *productKey);
typedef int32_t(TESSPORT_CALL *DDIsReadyFunction)(void);
typedef int32_t(TESSPORT_CALL *DDOpenFunction)(void);
typedef int32_t(TESSPORT_CALL *DDCloseFunction)(uint32_t zero);
typedef int32_t(TESSPORT_CALL *DDReadFunction)(void *buffer, uint32_t count);
typedef int32_t(TESSPORT_CALL *DDWriteFunction)(const void *buffer, uint32_t count);
typedef int32_t(TESSPORT_CALL *DDExitFunction)(void);
typedef int32_t(TESSPORT_CALL *DDSaveFunction)(void);
typedef int32_t(TESSPORT_CALL *DDListDevicesFunction)(char *buffer, uint32_t size);
typedef int32_t(TESSPORT_CALL *DDAccessDeniedFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
