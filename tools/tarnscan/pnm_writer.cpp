// Netpbm: P4 (bi-level), P5 (grey), P6 (colour); 16-bit samples with maxval 65535, big-endian.
#include <cerrno>
#include <vector>

#include "image_writer.h"
#include "sample_order.h"

namespace tarnscan {

namespace {

class PnmWriter final : public ImageWriter {
public:
    explicit PnmWriter(std::FILE* file) : file_(file) {}

    bool Begin(const ImageFormat& format) override {
        format_ = format;
        rowBytes_ = RowBytes(format);
        const bool bilevel = format.kind == PixelKind::Bilevel;
        const char* magic = bilevel ? "P4" : ChannelCount(format.kind) == 3 ? "P6" : "P5";
        int written = std::fprintf(file_, "%s\n# %u dpi\n%u %u\n", magic, format.dpi, format.width, format.height);
        if (written > 0 && !bilevel) written = std::fprintf(file_, "%u\n", BitsPerSample(format.kind) == 16 ? 65535u : 255u);
        if (bilevel || BitsPerSample(format.kind) == 16) converted_.resize(rowBytes_);
        return Check(written > 0);
    }

    bool WriteRow(const std::uint8_t* row) override {
        const std::uint8_t* out = row;
        if (format_.kind == PixelKind::Bilevel) {
            // The scanner's 1 is white, PBM's 1 is black.
            for (std::size_t i = 0; i < rowBytes_; ++i) converted_[i] = static_cast<std::uint8_t>(~row[i]);
            out = converted_.data();
        } else if (BitsPerSample(format_.kind) == 16) {
            LittleToBigEndian16(row, converted_.data(), rowBytes_ / 2);
            out = converted_.data();
        }
        return Check(std::fwrite(out, 1, rowBytes_, file_) == rowBytes_);
    }

    bool Finish() override { return Check(std::fflush(file_) == 0); }

private:
    bool Check(bool ok) {
        if (!ok) error_ = WriteFailure("PNM", file_, errno);
        return ok;
    }

    std::FILE* file_;
    ImageFormat format_;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> converted_;
};

}  // namespace

std::unique_ptr<ImageWriter> MakePnmWriter(std::FILE* file) { return std::make_unique<PnmWriter>(file); }

}  // namespace tarnscan
