// The driver's error codes as the FS engine reports them (PMGetScanError).
#pragma once

namespace tarnwick::fs {

inline constexpr int kNoError = 0;
inline constexpr int kEmptyLine = 1;             // no line to deliver, or a buffer shorter than one
inline constexpr int kStatusRequestFailed = 7;   // FS 'F' not sent or not answered
inline constexpr int kTransferFailed = 9;        // a data block was not read, or not acknowledged
inline constexpr int kUnsupportedScanner = 10;
inline constexpr int kAdfErrorDetail08 = 13;
inline constexpr int kAdfErrorDetail04 = 14;
inline constexpr int kOptionErrorDetail02 = 15;
inline constexpr int kLineTooLong = 16;
inline constexpr int kDeviceError = 22;          // also: settings or scan start refused
inline constexpr int kNotReady = 31;
inline constexpr int kWindowTooWide = 35;

}  // namespace tarnwick::fs
