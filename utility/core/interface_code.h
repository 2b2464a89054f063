#pragma once

#include <cstdint>

namespace ostrel {

inline constexpr std::uint32_t kInterfaceScsi = 2;
inline constexpr std::uint32_t kInterfaceUsb = 4;
inline constexpr std::uint32_t kInterface1394 = 0x1001;
// Stored with a default scanner when none is chosen.
inline constexpr std::uint32_t kInterfaceNone = 1;

// The interface code of a Still Image device: its hardware configuration, except that a SCSI
// configuration with device subtype 2 (the low 16 bits of the device type) is a 1394 device.
std::uint32_t InterfaceCode(std::uint32_t hardwareConfiguration, std::uint32_t deviceType);

// The string resource that names the interface code.
int InterfaceStringId(std::uint32_t interfaceCode);

}  // namespace ostrel
