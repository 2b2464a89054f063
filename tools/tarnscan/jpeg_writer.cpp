// JPEG files: the JPEG encoder straight into the file.
#include <cerrno>

#include "image_writer.h"
#include "jpeg_encoder.h"

namespace tarnscan {

namespace {

class JpegWriter final : public ImageWriter {
public:
    explicit JpegWriter(std::FILE* file)
        : file_(file), encoder_([file](const std::uint8_t* bytes, std::size_t count) {
              // A short count makes the encoder stop with an empty Error(); the reason is then in
              // the stream and errno.
              return std::fwrite(bytes, 1, count, file) == count;
          }) {}

    bool Begin(const ImageFormat& format) override { return Check(encoder_.Begin(format)); }
    bool WriteRow(const std::uint8_t* row) override { return Check(encoder_.WriteRow(row)); }
    // fwrite may leave bytes in the stream's buffer, so a full disk can show only at this flush.
    bool Finish() override { return Check(encoder_.Finish()) && Check(std::fflush(file_) == 0); }

private:
    bool Check(bool ok) {
        if (ok) return true;
        // The stream's error flag decides whose reason is reported: the system's for a failed
        // write, otherwise libjpeg's.
        error_ = std::ferror(file_) != 0 ? WriteFailure("JPEG", file_, errno) : encoder_.Error();
        return false;
    }

    std::FILE* file_;
    JpegEncoder encoder_;
};

}  // namespace

std::unique_ptr<ImageWriter> MakeJpegWriter(std::FILE* file) { return std::make_unique<JpegWriter>(file); }

}  // namespace tarnscan
