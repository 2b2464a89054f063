// JPEG through libjpeg: 8-bit grey or RGB at quality 90, resolution in the JFIF header. JPEG has
// no bi-level or 16-bit samples: bi-level rows become grey (1 = white, as the driver delivers
// them) and 16-bit samples keep their high byte.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <vector>

#include "image_writer.h"

namespace tarnscan {

namespace {

constexpr int kQuality = 90;

// libjpeg reports errors through error_exit, which must not return: it jumps back to the writer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

class JpegWriter final : public ImageWriter {
public:
    explicit JpegWriter(std::FILE* file) : file_(file) {
        jpeg_.err = jpeg_std_error(&error_manager_.manager);
        error_manager_.manager.error_exit = OnJpegError;
    }
    ~JpegWriter() override {
        if (created_) jpeg_destroy_compress(&jpeg_);
    }

    bool Begin(const ImageFormat& format) override {
        kind_ = format.kind;
        width_ = format.width;
        const unsigned channels = ChannelCount(kind_);
        samples_.resize(std::size_t{width_} * channels);
        if (setjmp(error_manager_.jump)) return Failed();
        jpeg_create_compress(&jpeg_);
        created_ = true;
        jpeg_stdio_dest(&jpeg_, file_);
        jpeg_.image_width = format.width;
        jpeg_.image_height = format.height;
        jpeg_.input_components = static_cast<int>(channels);
        jpeg_.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
        jpeg_set_defaults(&jpeg_);
        jpeg_set_quality(&jpeg_, kQuality, TRUE);
        jpeg_.density_unit = 1;  // dots per inch
        jpeg_.X_density = jpeg_.Y_density = static_cast<UINT16>(format.dpi);
        jpeg_start_compress(&jpeg_, TRUE);
        return true;
    }

    bool WriteRow(const std::uint8_t* row) override {
        ToEightBits(row);
        if (setjmp(error_manager_.jump)) return Failed();
        JSAMPROW rows[1] = {samples_.data()};
        jpeg_write_scanlines(&jpeg_, rows, 1);
        return true;
    }

    bool Finish() override {
        if (setjmp(error_manager_.jump)) return Failed();
        jpeg_finish_compress(&jpeg_);
        if (std::fflush(file_) != 0) return Failed();
        return true;
    }

private:
    void ToEightBits(const std::uint8_t* row) {
        switch (kind_) {
            case PixelKind::Bilevel:
                for (std::uint32_t x = 0; x < width_; ++x) samples_[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                break;
            case PixelKind::Gray16:
            case PixelKind::Rgb48:
                // Little-endian samples: the high byte is the second.
                for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i] = row[2 * i + 1];
                break;
            case PixelKind::Gray8:
            case PixelKind::Rgb24: std::copy(row, row + samples_.size(), samples_.begin()); break;
        }
    }

    bool Failed() {
        if (std::ferror(file_) != 0) {
            error_ = WriteFailure("JPEG", file_, errno);
        } else {
            char message[JMSG_LENGTH_MAX];
            (*jpeg_.err->format_message)(reinterpret_cast<j_common_ptr>(&jpeg_), message);
            error_ = std::string("JPEG: ") + message;
        }
        return false;
    }

    std::FILE* file_;
    JpegError error_manager_{};
    jpeg_compress_struct jpeg_{};
    bool created_ = false;
    PixelKind kind_ = PixelKind::Gray8;
    std::uint32_t width_ = 0;
    std::vector<JSAMPLE> samples_;
};

}  // namespace

std::unique_ptr<ImageWriter> MakeJpegWriter(std::FILE* file) { return std::make_unique<JpegWriter>(file); }

}  // namespace tarnscan
