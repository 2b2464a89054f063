/*
 * Settles which interface a scanner uses and finds the string resource that names it.
 */
#include "interface_code.h"

#include "../resource_ids.h"

namespace ostrel {

std::uint32_t InterfaceCode(std::uint32_t hardwareConfiguration, std::uint32_t deviceType) {
    constexpr std::uint32_t kSubtype1394 = 2;
    // Only the low 16 bits of the device type are compared, so 0x00050002 matches as well. Any
    // other combination keeps the configuration unchanged.
    if (hardwareConfiguration == kInterfaceScsi && (deviceType & 0xFFFFu) == kSubtype1394) {
        return kInterface1394;
    }
    return hardwareConfiguration;
}

int InterfaceStringId(std::uint32_t interfaceCode) {
    switch (interfaceCode) {
        case kInterfaceScsi:
            return IDS_INTERFACE_SCSI;
        case kInterfaceUsb:
            return IDS_INTERFACE_USB;
        case kInterface1394:
            return IDS_INTERFACE_1394;
        default:
            return IDS_UNIDENTIFIED;
    }
}

}  // namespace ostrel
