/* The driver's exports, as a TWAIN data source calls them. */
#ifndef TARNWICK_TARNWICK_H
#define TARNWICK_TARNWICK_H

#include <stdint.h>

#ifdef _WIN32
#define TARNWICK_CALL __stdcall
#else
#define TARNWICK_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Called with the percentage of lines transferred (0-100). */
typedef int32_t(TARNWICK_CALL *PMProgressCallback)(uint32_t percent);

int32_t TARNWICK_CALL PMOpenScanner(void *record);
void TARNWICK_CALL PMCloseScanner(uint32_t mode);
int32_t TARNWICK_CALL PMGetScanError(void);
int32_t TARNWICK_CALL PMInitAcquire(uint32_t layout, PMProgressCallback callback, void *info);
int32_t TARNWICK_CALL PMAcquireImage(void *buffer, uint32_t length, void *info);
int32_t TARNWICK_CALL PMAbortScan(void);
int32_t TARNWICK_CALL PMGetOptionStatus(uint32_t which);
int32_t TARNWICK_CALL PMEnableOption(uint32_t value);
int32_t TARNWICK_CALL PMSetFocus(uint32_t mode, int32_t position);
int32_t TARNWICK_CALL PMGetScanPaperSize(uint32_t which, uint32_t *width, uint32_t *height);
int32_t TARNWICK_CALL PMFeed(uint32_t ignored);
int32_t TARNWICK_CALL PMEject(uint32_t ignored);
int32_t TARNWICK_CALL PMReset(void);

#ifdef __cplusplus
}
#endif

#endif
