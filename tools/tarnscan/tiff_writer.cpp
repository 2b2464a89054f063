// TIFF through libtiff, over the caller's FILE (so standard output works when it is a file):
// uncompressed strips, resolution tags in dots per inch.
#include <tiffio.h>

#include <cerrno>

#include "image_writer.h"

namespace tarnscan {

namespace {

std::FILE* FileOf(thandle_t handle) { return static_cast<std::FILE*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(std::fread(data, 1, static_cast<std::size_t>(size), FileOf(handle)));
}

// errno of the last write or seek that failed (a seek writes out what stdio kept back):
// libtiff's message for it names no cause.
int g_fileError = 0;

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(size), FileOf(handle));
    if (written != static_cast<std::size_t>(size)) g_fileError = errno;
    return static_cast<tmsize_t>(written);
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    if (fseeko(FileOf(handle), static_cast<off_t>(offset), whence) != 0) {
        g_fileError = errno;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(FileOf(handle)));
}

int CloseProc(thandle_t) { return 0; }  // the file is the caller's

toff_t SizeProc(thandle_t handle) {
    std::FILE* file = FileOf(handle);
    const off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    const off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return static_cast<toff_t>(size);
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff reports through process-wide handlers; the last message is kept for the caller.
std::string g_lastTiffMessage;

void OnTiffError(const char*, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    g_lastTiffMessage = text;
}

class TiffWriter final : public ImageWriter {
public:
    explicit TiffWriter(std::FILE* file) : file_(file) {}

    // libtiff takes samples in the host's order; MinIsBlack with 1 = white, as the scanner sends them.
    RowFormat WantedRowFormat() const override { return {SampleOrder::Host, BilevelOnes::White}; }
    ~TiffWriter() override {
        if (tiff_ != nullptr) TIFFClose(tiff_);
    }

    bool Begin(const ImageFormat& format) override {
        TIFFSetErrorHandler(OnTiffError);
        TIFFSetWarningHandler(nullptr);
        tiff_ = TIFFClientOpen("image", "w", file_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                               UnmapProc);
        if (tiff_ == nullptr) return Fail();
        format_ = format;
        rowBytes_ = RowBytes(format);
        const bool colour = ChannelCount(format.kind) == 3;
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, format.width);
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, format.height);
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, BitsPerSample(format.kind));
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, ChannelCount(format.kind));
        // MinIsBlack: for bi-level rows 1 is white, as the scanner sends them.
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff_, 0));
        TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, static_cast<float>(format.dpi));
        TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, static_cast<float>(format.dpi));
        TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff_, TIFFTAG_SOFTWARE, "tarnscan");
        return true;
    }

    bool WriteRow(const std::uint8_t* row) override {
        if (TIFFWriteScanline(tiff_, const_cast<std::uint8_t*>(row), nextRow_++, 0) != 1) return Fail();
        return true;
    }

    bool Finish() override {
        if (TIFFWriteDirectory(tiff_) != 1) return Fail();
        TIFFClose(tiff_);
        tiff_ = nullptr;
        if (std::fflush(file_) != 0) {
            error_ = WriteFailure("TIFF", file_, errno);
            return false;
        }
        return true;
    }

private:
    bool Fail() {
        if (std::ferror(file_) != 0) {
            error_ = WriteFailure("TIFF", file_, g_fileError);
            return false;
        }
        error_ = "TIFF: " + (g_lastTiffMessage.empty() ? std::string("writing failed") : g_lastTiffMessage);
        return false;
    }

    std::FILE* file_;
    TIFF* tiff_ = nullptr;
    ImageFormat format_;
    std::size_t rowBytes_ = 0;
    std::uint32_t nextRow_ = 0;
};

}  // namespace

std::unique_ptr<ImageWriter> MakeTiffWriter(std::FILE* file) { return std::make_unique<TiffWriter>(file); }

}  // namespace tarnscan
