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

/* Layout codes of PMInitAcquire: 1 and 3 deliver the lines of a call top-down, every other
 * code bottom-up; 1 also keeps the scanner's component order (R,G,B). */
enum {
    TARNWICK_LAYOUT_TOP_DOWN_RGB = 1,
    TARNWICK_LAYOUT_BOTTOM_UP = 2,
    TARNWICK_LAYOUT_TOP_DOWN = 3,
    TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED = 4  /* FS engine: the delivered line length unrounded */
};

/* Error codes of PMGetScanError (and of PMGetOptionStatus, PMGetScanPaperSize where the README
 * says so). The README's table gives each one's causes on each engine. */
enum {
    TARNWICK_ERROR_NONE = 0,
    TARNWICK_ERROR_EMPTY_LINE = 1,          /* also: ESC identification failed */
    TARNWICK_ERROR_FETCH_LINE = 4,          /* ESC: no line could be fetched */
    TARNWICK_ERROR_STATUS_REQUEST = 7,      /* status request failed, reply without STX, port not opened */
    TARNWICK_ERROR_ALLOCATION = 8,          /* ESC: transfer buffer not allocated */
    TARNWICK_ERROR_TRANSFER = 9,            /* data block not read, or ACK/CAN not sent */
    TARNWICK_ERROR_UNSUPPORTED_LEVEL = 10,  /* FS: command level not supported */
    TARNWICK_ERROR_OPTION_DETAIL_08 = 13,   /* option unit error, ADF detail bit 3 */
    TARNWICK_ERROR_OPTION_DETAIL_04 = 14,   /* ADF detail bit 2 */
    TARNWICK_ERROR_OPTION_DETAIL_02 = 15,   /* ADF detail bit 1, TPU error bit 1 */
    TARNWICK_ERROR_WINDOW_CUT = 16,         /* line or window beyond the transfer limits */
    TARNWICK_ERROR_DEVICE = 22,             /* device error; settings or scan start refused */
    TARNWICK_ERROR_NOT_READY = 31,          /* FS: scanner not ready */
    TARNWICK_ERROR_WINDOW_ORIGIN = 34,      /* ESC level 8: window origin beyond 16 bits */
    TARNWICK_ERROR_WINDOW_SIZE = 35         /* window wider than 32752 pixels, or too high */
};

/* What PMSetFocus returns when the focus could not be set or measured (and without an engine). */
enum { TARNWICK_FOCUS_FAILED = -100 };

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
