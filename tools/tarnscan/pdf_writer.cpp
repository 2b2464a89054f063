// PDF: each page an image, lossless (Flate, the samples as the scanner gives them) or JPEG
// (DCT), streamed as the rows arrive. Every page that is finished leaves a complete document: the
// first page ends with the catalog, the page tree, a cross-reference table and a trailer, and each
// further page is added as an incremental update (its objects, the page tree anew, a table of
// what changed and a trailer pointing back), so one writer takes every page of a batch.
#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <vector>

#include "file_system.h"
#include "image_writer.h"
#include "jpeg_encoder.h"

namespace tarnscan {

namespace {

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr double kPointsPerInch = 72.0;

class PdfWriter final : public DocumentWriter {
public:
    PdfWriter(std::FILE* file, PdfPages pages)
        : file_(file), pages_(pages), jpeg_([this](const std::uint8_t* bytes, std::size_t count) {
              return Put(bytes, count);
          }) {}
    ~PdfWriter() override {
        if (deflating_) deflateEnd(&zlib_);
    }

    // PDF's 16-bit samples are big-endian, its 1-bit grey has 1 = white; a JPEG page takes the
    // rows as the JPEG encoder does.
    RowFormat WantedRowFormat() const override {
        return pages_ == PdfPages::Jpeg ? RowFormat{} : RowFormat{SampleOrder::BigEndian, BilevelOnes::White};
    }

    bool Begin(const ImageFormat& format) override {
        format_ = format;
        const bool jpeg = pages_ == PdfPages::Jpeg;
        if (offsets_.empty()) {
            // The comment's high bytes mark the file as binary for programs that guess.
            if (!Print("%%PDF-1.5\n%%\xE2\xE3\xCF\xD3\n")) return false;
            offsets_.assign(kPageTree + 1, 0);
        }
        image_ = NewObject();
        offsets_[image_] = written_;
        const unsigned depth = jpeg ? 8 : BitsPerSample(format.kind);  // a JPEG page of a bi-level scan is grey
        // PDF's 1-bit grey has 1 = white, as the driver delivers it.
        const char* colours = ChannelCount(format.kind) == 3 ? "/DeviceRGB" : "/DeviceGray";
        if (!Print("%d 0 obj\n<< /Type /XObject /Subtype /Image /Width %u /Height %u /ColorSpace %s "
                   "/BitsPerComponent %u /Filter %s /Length %d 0 R >>\nstream\n",
                   image_, format.width, format.height, colours, depth,
                   jpeg ? "/DCTDecode" : "/FlateDecode", image_ + 1)) {
            return false;
        }
        streamStart_ = written_;
        if (jpeg) return Check(jpeg_.Begin(format));
        rowBytes_ = RowBytes(format);
        zlib_ = {};
        if (deflateInit(&zlib_, Z_DEFAULT_COMPRESSION) != Z_OK) return Fail("PDF: zlib could not start");
        deflating_ = true;
        return true;
    }

    bool WriteRow(const std::uint8_t* row) override {
        if (pages_ == PdfPages::Jpeg) return Check(jpeg_.WriteRow(row));
        return Deflate(row, rowBytes_, Z_NO_FLUSH);
    }

    bool Finish() override {
        if (pages_ == PdfPages::Jpeg) {
            if (!Check(jpeg_.Finish())) return false;
        } else {
            if (!Deflate(nullptr, 0, Z_FINISH)) return false;
            deflateEnd(&zlib_);
            deflating_ = false;
        }
        const std::uint64_t length = written_ - streamStart_;
        if (!Print("\nendstream\nendobj\n")) return false;
        if (!Object(NewObject(), "%" PRIu64 "\n", length)) return false;
        const double width = format_.width * kPointsPerInch / format_.dpi;
        const double height = format_.height * kPointsPerInch / format_.dpi;
        char drawing[96];
        const int drawingLength = std::snprintf(drawing, sizeof drawing, "q %.4f 0 0 %.4f 0 0 cm /Page Do Q", width, height);
        const int contents = NewObject();
        if (!Object(contents, "<< /Length %d >>\nstream\n%s\nendstream\n", drawingLength, drawing)) return false;
        const int page = NewObject();
        if (!Object(page,
                    "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %.4f %.4f] /Resources << /XObject << /Page %d 0 R >> >> "
                    "/Contents %d 0 R >>\n",
                    kPageTree, width, height, image_, contents)) {
            return false;
        }
        pageObjects_.push_back(page);
        if (!EndRevision() || !Check(std::fflush(file_) == 0)) return false;
        finishedEnd_ = written_;
        return true;
    }

    // Each finished page ended a revision of the document, so the file up to there is whole.
    bool DropUnfinishedPage() override {
        if (deflating_) deflateEnd(&zlib_);
        deflating_ = false;
        if (written_ == finishedEnd_) return true;
        if (!os::CutBack(file_, finishedEnd_)) return Fail("PDF: the unfinished page could not be cut off");
        written_ = finishedEnd_;
        return true;
    }

private:
    // The page tree with every page so far, the catalog the first time, then the table of the
    // objects this revision wrote and the trailer.
    bool EndRevision() {
        std::string kids;
        for (int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
        if (!Object(kPageTree, "<< /Type /Pages /Kids [ %s] /Count %zu >>\n", kids.c_str(), pageObjects_.size())) {
            return false;
        }
        const bool first = previousTable_ == 0;
        if (first && !Object(kCatalog, "<< /Type /Catalog /Pages %d 0 R >>\n", kPageTree)) return false;
        const std::uint64_t table = written_;
        if (!Print("xref\n")) return false;
        if (first && !Print("0 1\n0000000000 65535 f \n")) return false;
        // Sections of consecutive objects written in this revision.
        for (int number = 1; number < static_cast<int>(offsets_.size()); ++number) {
            if (!Revised(number)) continue;
            int end = number;
            while (end + 1 < static_cast<int>(offsets_.size()) && Revised(end + 1)) ++end;
            if (!Print("%d %d\n", number, end - number + 1)) return false;
            for (int entry = number; entry <= end; ++entry) {
                if (!Print("%010" PRIu64 " 00000 n \n", offsets_[entry])) return false;
            }
            number = end;
        }
        std::string trailer = "<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R";
        if (!first) trailer += " /Prev " + std::to_string(previousTable_);
        if (!Print("trailer\n%s >>\nstartxref\n%" PRIu64 "\n%%%%EOF\n", trailer.c_str(), table)) return false;
        previousTable_ = table;
        revisionStart_ = written_;
        return true;
    }

    bool Revised(int number) const { return offsets_[number] >= revisionStart_ && offsets_[number] != 0; }

    int NewObject() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size()) - 1;
    }

    bool Object(int number, const char* format, ...) {
        offsets_[number] = written_;
        if (!Print("%d 0 obj\n", number)) return false;
        char text[512];
        std::va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        std::string body = length < static_cast<int>(sizeof text) ? std::string(text) : std::string();
        if (length >= static_cast<int>(sizeof text)) {
            body.resize(static_cast<std::size_t>(length) + 1);
            va_start(arguments, format);
            std::vsnprintf(body.data(), body.size(), format, arguments);
            va_end(arguments);
            body.pop_back();
        }
        return Put(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()) && Print("endobj\n");
    }

    bool Print(const char* format, ...) {
        char text[256];
        std::va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        return length >= 0 && length < static_cast<int>(sizeof text) &&
               Put(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::size_t>(length));
    }

    // Every byte goes through here: the cross-reference table needs each object's offset, and a
    // pipe cannot tell it.
    bool Put(const std::uint8_t* bytes, std::size_t count) {
        if (std::fwrite(bytes, 1, count, file_) != count) return Check(false);
        written_ += count;
        return true;
    }

    bool Deflate(const std::uint8_t* bytes, std::size_t count, int flush) {
        zlib_.next_in = const_cast<Bytef*>(bytes);
        zlib_.avail_in = static_cast<uInt>(count);
        std::uint8_t out[16384];
        int result = Z_OK;
        do {
            zlib_.next_out = out;
            zlib_.avail_out = sizeof out;
            result = deflate(&zlib_, flush);
            if (result == Z_STREAM_ERROR) return Fail("PDF: zlib failed");
            if (!Put(out, sizeof out - zlib_.avail_out)) return false;
        } while (zlib_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        return true;
    }

    bool Check(bool ok) {
        if (ok) return true;
        error_ = std::ferror(file_) != 0 ? WriteFailure("PDF", file_, errno) : jpeg_.Error();
        return false;
    }

    bool Fail(const char* message) {
        error_ = message;
        return false;
    }

    std::FILE* file_;
    PdfPages pages_;
    JpegEncoder jpeg_;
    z_stream zlib_{};
    bool deflating_ = false;
    ImageFormat format_;
    std::size_t rowBytes_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t finishedEnd_ = 0;  // the end of the last finished page's revision
    std::vector<std::uint64_t> offsets_;  // by object number; 0: not written
    std::vector<int> pageObjects_;
    int image_ = 0;
    std::uint64_t streamStart_ = 0;
    std::uint64_t previousTable_ = 0;
    std::uint64_t revisionStart_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakePdfWriter(std::FILE* file, PdfPages pages) {
    return std::make_unique<PdfWriter>(file, pages);
}

}  // namespace tarnscan
