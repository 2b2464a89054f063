// Netpbm: P4 (bi-level), P5 (grey), P6 (colour); 16-bit samples with maxval 65535, big-endian.
#include <cerrno>

#include "image_writer.h"

namespace tarnscan {

namespace {

class PnmWriter final : public ImageWriter {
public:
    explicit PnmWriter(std::FILE* file) : file_(file) {}

    // PBM's 1 is black; 16-bit samples are big-endian.
    RowFormat WantedRowFormat() const override { return {SampleOrder::BigEndian, BilevelOnes::Black}; }

    // Writes the text header that the raw rows follow. A 16-bit colour page of 100 by 50 pixels at
    // 300 dpi gives P6, the dpi as a comment, "100 50" and 65535; an 8-bit grey one gives P5 and
    // 255. P4 has no maxval line, so a bi-level header ends after the size.
    bool Begin(const ImageFormat& format) override {
        rowBytes_ = RowBytes(format);
        const bool bilevel = format.kind == PixelKind::Bilevel;
        const char* magic = bilevel ? "P4" : ChannelCount(format.kind) == 3 ? "P6" : "P5";
        int written = std::fprintf(file_, "%s\n# %u dpi\n%u %u\n", magic, format.dpi, format.width, format.height);
        if (written > 0 && !bilevel) written = std::fprintf(file_, "%u\n", BitsPerSample(format.kind) == 16 ? 65535u : 255u);
        return Check(written > 0);
    }

    bool WriteRow(const std::uint8_t* row) override {
        return Check(std::fwrite(row, 1, rowBytes_, file_) == rowBytes_);
    }

    // Rows may still sit in the stdio buffer, so a full disk can first show here. The stream stays
    // open for its owner.
    bool Finish() override { return Check(std::fflush(file_) == 0); }

private:
    bool Check(bool ok) {
        if (!ok) error_ = WriteFailure("PNM", file_, errno);
        return ok;
    }

    std::FILE* file_;
    // Set by Begin, which must therefore come before WriteRow.
    std::size_t rowBytes_ = 0;
};

}  // namespace

std::unique_ptr<ImageWriter> MakePnmWriter(std::FILE* file) { return std::make_unique<PnmWriter>(file); }

}  // namespace tarnscan
