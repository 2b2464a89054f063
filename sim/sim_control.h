/* Controls of the simulated scanner's port library for tests and tools that drive it through
 * the driver: how many DD calls the scanner has seen, healing a port made to fail by the
 * hostile options, and a transcript of what the host received. Calls count from the DDInit
 * that made the device, as the options do. */
#ifndef TESSPORT_SIM_CONTROL_H
#define TESSPORT_SIM_CONTROL_H

#include <stdint.h>

#include "tessport/tessport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum TessportSimCall { TESSPORT_SIM_READ = 0, TESSPORT_SIM_WRITE = 1, TESSPORT_SIM_OPEN = 2 } TessportSimCall;

/* DDRead, DDWrite or DDOpen calls so far, failed ones included; 0 without a device. */
TESSPORT_API uint32_t TessportSimCallCount(TessportSimCall call);
/* fail-read, fail-write, fail-open and disconnect stop: every later call behaves as on a
 * healthy port and a dropped link is up again. The other options stay in force. */
TESSPORT_API void TessportSimClearFaults(void);
/* From now on keep every byte that DDRead delivers (what the host received), across DDInit;
 * with 0, stop and forget them. */
TESSPORT_API void TessportSimRecordReceived(int32_t on);
/* Copies up to capacity of the kept bytes; returns how many there are in all. */
TESSPORT_API uint32_t TessportSimReceived(uint8_t *buffer, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
