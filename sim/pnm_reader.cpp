/*
 * Loads a binary PGM (P5) or PPM (P6) file whole into memory and turns it into 16-bit RGB pixels,
 * grey being copied to all three channels. HeaderReader walks the text header and leaves its
 * position at the first sample, from which the samples are then addressed by index. The data
 * length is checked before any sample is read. On failure the image's width and height may already
 * have been overwritten.
 */
#include <cctype>
#include <fstream>
#include <iterator>

#include "raster_image.h"

namespace tessport_sim {

namespace {

class HeaderReader {
public:
    explicit HeaderReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // The next decimal number, skipping blanks and comments.
    bool Number(std::uint32_t& value) {
        SkipSpaceAndComments();
        if (pos_ >= bytes_.size() || !std::isdigit(bytes_[pos_])) return false;
        std::uint64_t number = 0;
        while (pos_ < bytes_.size() && std::isdigit(bytes_[pos_])) {
            number = number * 10 + (bytes_[pos_++] - '0');
            // Stopping at 16777215 keeps the sum from overflowing however many digits follow, and
            // bounds the sizes multiplied later.
            if (number > 0xFFFFFFu) return false;
        }
        value = static_cast<std::uint32_t>(number);
        return true;
    }

    // The single blank between the header and the samples.
    bool EndOfHeader() {
        if (pos_ >= bytes_.size() || !std::isspace(bytes_[pos_])) return false;
        // Exactly one blank is skipped, because the next byte is already a sample and may itself
        // have the value of a blank, such as 10 or 32.
        ++pos_;
        return true;
    }

    std::size_t Position() const { return pos_; }

private:
    void SkipSpaceAndComments() {
        while (pos_ < bytes_.size()) {
            if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
            } else if (std::isspace(bytes_[pos_])) {
                ++pos_;
            } else {
                return;
            }
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    // Starts after the two format characters, which ReadPnm has checked.
    std::size_t pos_ = 2;
};

}  // namespace

bool ReadPnm(const std::string& path, RasterImage& image, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        error = path + " is not a P5 or P6 image";
        return false;
    }
    const std::uint32_t channels = bytes[1] == '6' ? 3 : 1;
    HeaderReader header(bytes);
    std::uint32_t maxValue = 0;
    if (!header.Number(image.width) || !header.Number(image.height) || !header.Number(maxValue) ||
        !header.EndOfHeader() || image.width == 0 || image.height == 0 || maxValue == 0 || maxValue > 0xFFFF) {
        error = path + " has a broken header";
        return false;
    }
    const std::size_t sampleBytes = maxValue > 0xFF ? 2 : 1;
    const std::size_t pixelCount = static_cast<std::size_t>(image.width) * image.height;
    const std::size_t pos = header.Position();
    if (bytes.size() - pos < pixelCount * channels * sampleBytes) {
        error = path + " is shorter than its header says";
        return false;
    }
    auto sample = [&](std::size_t index) -> std::uint16_t {
        const std::uint8_t* p = &bytes[pos + index * sampleBytes];
        std::uint32_t raw = sampleBytes == 2 ? (p[0] << 8) | p[1] : p[0];  // PNM stores big-endian
        if (raw > maxValue) raw = maxValue;
        // Scales to 0..65535, rounding to nearest: 50 of 100 gives (3276750 + 50) / 100 = 32768.
        // With raw held to maxValue, the largest sum, 65535 * 65535 + 32767, still fits in 32
        // bits.
        return static_cast<std::uint16_t>((raw * 65535u + maxValue / 2) / maxValue);
    };
    image.pixels.resize(pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        if (channels == 3) {
            image.pixels[i] = {sample(3 * i), sample(3 * i + 1), sample(3 * i + 2)};
        } else {
            std::uint16_t grey = sample(i);
            image.pixels[i] = {grey, grey, grey};
        }
    }
    return true;
}

}  // namespace tessport_sim
