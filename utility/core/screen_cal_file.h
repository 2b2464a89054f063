#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

// SCREEN.CAL: name field, text field, the gamma curve three times, a 3 x 3 matrix of 16-bit values.
inline constexpr std::size_t kNameFieldSize = 16;
inline constexpr std::size_t kTextFieldSize = 33;
inline constexpr std::size_t kCurveSize = 256;
inline constexpr std::size_t kCurveCount = 3;
inline constexpr std::size_t kTrailerSize = 18;
inline constexpr std::size_t kScreenCalFileSize =
    kNameFieldSize + kTextFieldSize + kCurveCount * kCurveSize + kTrailerSize;
static_assert(kScreenCalFileSize == 835);

using ScreenCalBytes = std::array<std::uint8_t, kScreenCalFileSize>;

// The file contents for a gamma value. The text is the header text in the reader's code page;
// at most 32 of its bytes are taken so that the field always ends with a zero byte.
ScreenCalBytes BuildScreenCalFile(double gamma, std::string_view text);

// Where the calibration file goes; a test can make it fail or write short.
class CalFileWriter {
public:
    virtual ~CalFileWriter() = default;
    // Creates or truncates the file.
    virtual bool Create() = 0;
    // Returns the number of bytes written.
    virtual std::size_t Write(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void Close() = 0;
    // Deletes the (closed) file.
    virtual void Remove() = 0;
};

inline constexpr int kScreenCalWritten = 0;
inline constexpr int kScreenCalNotCreated = -2;
inline constexpr int kScreenCalShortWrite = -3;

// Writes the file field by field (one write per field). A short write closes and deletes the
// partial file, so that the scanning software never reads a truncated curve.
int WriteScreenCalFile(CalFileWriter& writer, double gamma, std::string_view text);

}  // namespace ostrel
