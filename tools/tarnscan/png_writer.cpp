// PNG through libpng: grey 1/8/16 bits, RGB 8/16 bits, resolution in the pHYs chunk.
#include <png.h>

#include <cerrno>
#include <cmath>

#include "image_writer.h"

namespace tarnscan {

namespace {

// libpng reports errors by long jump; every entry point below sets the jump target first and
// keeps no object with a destructor alive across the calls into libpng.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = std::string("PNG: ") + message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

class PngWriter final : public ImageWriter {
public:
    explicit PngWriter(std::FILE* file) : file_(file) {}

    // PNG stores 16-bit samples big-endian; its 1-bit grey has 1 = white, as the scanner sends them.
    RowFormat WantedRowFormat() const override { return {SampleOrder::BigEndian, BilevelOnes::White}; }
    ~PngWriter() override {
        if (png_ != nullptr) png_destroy_write_struct(&png_, &info_);
    }

    bool Begin(const ImageFormat& format) override {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, OnPngError, OnPngWarning);
        if (png_ == nullptr) return Fail("PNG: out of memory");
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) return Fail("PNG: out of memory");
        if (setjmp(png_jmpbuf(png_))) return WithSystemReason();
        png_init_io(png_, file_);
        const int colourType = ChannelCount(format.kind) == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
        png_set_IHDR(png_, info_, format.width, format.height, static_cast<int>(BitsPerSample(format.kind)),
                     colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        const auto pixelsPerMetre = static_cast<png_uint_32>(std::lround(format.dpi / 0.0254));
        png_set_pHYs(png_, info_, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
        png_write_info(png_, info_);
        return true;
    }

    bool WriteRow(const std::uint8_t* row) override {
        if (setjmp(png_jmpbuf(png_))) return WithSystemReason();
        png_write_row(png_, row);
        return true;
    }

    bool Finish() override {
        if (setjmp(png_jmpbuf(png_))) return WithSystemReason();
        png_write_end(png_, nullptr);
        if (std::fflush(file_) != 0) return WithSystemReason();
        return true;
    }

private:
    // libpng's own message for a failed write says nothing of the cause; the stream knows it.
    bool WithSystemReason() {
        if (std::ferror(file_) != 0) error_ = WriteFailure("PNG", file_, errno);
        return false;
    }

    bool Fail(const char* message) {
        error_ = message;
        return false;
    }

    std::FILE* file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::unique_ptr<ImageWriter> MakePngWriter(std::FILE* file) { return std::make_unique<PngWriter>(file); }

}  // namespace tarnscan
