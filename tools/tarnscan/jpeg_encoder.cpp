/*
 * Compresses an image row by row through libjpeg and passes the bytes to a sink in buffer-sized
 * pieces. The order is Begin, one WriteRow for each row, then Finish. Each of these sets `jump`
 * anew before it enters libjpeg, because a longjmp may only land in a function that is still
 * running. Errors of libjpeg and refusals of the sink both end in Failed().
 */
#include "jpeg_encoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace tarnscan {

using tarnwick::source::ChannelCount;
using tarnwick::source::PixelKind;

namespace {

constexpr int kQuality = 90;
constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

// libjpeg reports errors through error_exit, which must not return: it jumps back to the call
// that set `jump`. The destination hands each full buffer to the sink.
struct JpegEncoder::State {
    // libjpeg keeps pointers to this struct and its members, so a State must stay at one address;
    // the encoder holds it on the heap.
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    jpeg_destination_mgr destination{};
    jpeg_compress_struct jpeg{};
    bool created = false;
    bool sinkFailed = false;
    ByteSink sink;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferBytes);
    PixelKind kind = PixelKind::Gray8;
    std::uint32_t width = 0;
    // One row at 8 bits a sample: 1000 RGB pixels take 3000 entries.
    std::vector<JSAMPLE> samples;

    static State& Of(j_compress_ptr info) { return *static_cast<State*>(info->client_data); }

    static void OnError(j_common_ptr info) { std::longjmp(static_cast<State*>(info->client_data)->jump, 1); }

    static void StartDestination(j_compress_ptr info) {
        State& state = Of(info);
        state.destination.next_output_byte = state.buffer.data();
        state.destination.free_in_buffer = state.buffer.size();
    }

    static boolean EmptyBuffer(j_compress_ptr info) {
        State& state = Of(info);
        // libjpeg calls this with the buffer full and expects all of it to be taken, whatever
        // free_in_buffer says.
        state.Hand(state.buffer.size());
        StartDestination(info);
        return TRUE;
    }

    static void TermDestination(j_compress_ptr info) {
        State& state = Of(info);
        // Only the used part is left to hand over: with 60000 of 65536 bytes free, 5536.
        state.Hand(state.buffer.size() - state.destination.free_in_buffer);
    }

    void Hand(std::size_t count) {
        if (sinkFailed || sink(buffer.data(), count)) return;
        sinkFailed = true;
        // Returning FALSE from EmptyBuffer would mean "suspend" to libjpeg, not failure, so a
        // refusal leaves by the same jump as an error.
        std::longjmp(jump, 1);
    }

    void ToEightBits(const std::uint8_t* row) {
        switch (kind) {
            case PixelKind::Bilevel:
                // The leftmost pixel is the highest bit: pixel 10 is bit 5 of row[1].
                for (std::uint32_t x = 0; x < width; ++x) samples[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                break;
            case PixelKind::Gray16:
            case PixelKind::Rgb48:
                // Little-endian samples: the high byte is the second.
                for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = row[2 * i + 1];
                break;
            case PixelKind::Gray8:
            case PixelKind::Rgb24: std::copy(row, row + samples.size(), samples.begin()); break;
        }
    }
};

JpegEncoder::JpegEncoder(ByteSink sink) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sink = std::move(sink);
    s.jpeg.err = jpeg_std_error(&s.errors);
    // Set after jpeg_std_error, which fills in a default handler that exits the program.
    s.errors.error_exit = State::OnError;
    // Needed before jpeg_create_compress, as an error there already looks up the State through
    // client_data.
    s.jpeg.client_data = &s;
    s.destination.init_destination = State::StartDestination;
    s.destination.empty_output_buffer = State::EmptyBuffer;
    s.destination.term_destination = State::TermDestination;
}

JpegEncoder::~JpegEncoder() {
    if (state_->created) jpeg_destroy_compress(&state_->jpeg);
}

bool JpegEncoder::Begin(const tarnwick::source::ImageFormat& format) {
    State& s = *state_;
    s.kind = format.kind;
    s.width = format.width;
    const unsigned channels = ChannelCount(format.kind);
    s.samples.resize(std::size_t{format.width} * channels);
    // A jump from libjpeg comes back here with a nonzero value. The resize is done before, so no
    // C++ allocation is jumped over.
    if (setjmp(s.jump)) return Failed();
    if (!s.created) {
        jpeg_create_compress(&s.jpeg);
        s.jpeg.client_data = &s;
        // jpeg_create_compress clears the struct except for `err` and `client_data`, so the
        // destination can only be set after it.
        s.jpeg.dest = &s.destination;
        s.created = true;
    }
    s.jpeg.image_width = format.width;
    s.jpeg.image_height = format.height;
    s.jpeg.input_components = static_cast<int>(channels);
    s.jpeg.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space and overwrite quality and density, so it goes between
    // them.
    jpeg_set_defaults(&s.jpeg);
    jpeg_set_quality(&s.jpeg, kQuality, TRUE);
    s.jpeg.density_unit = 1;  // dots per inch
    s.jpeg.X_density = s.jpeg.Y_density = static_cast<UINT16>(format.dpi);
    jpeg_start_compress(&s.jpeg, TRUE);
    return true;
}

bool JpegEncoder::WriteRow(const std::uint8_t* row) {
    State& s = *state_;
    s.ToEightBits(row);
    if (setjmp(s.jump)) return Failed();
    JSAMPROW rows[1] = {s.samples.data()};
    // The number of rows taken needs no check for suspension, since EmptyBuffer returns only TRUE.
    jpeg_write_scanlines(&s.jpeg, rows, 1);
    return true;
}

bool JpegEncoder::Finish() {
    State& s = *state_;
    if (setjmp(s.jump)) return Failed();
    // Writes out what is left and calls TermDestination. With fewer rows than image_height libjpeg
    // raises an error, which ends in Failed().
    jpeg_finish_compress(&s.jpeg);
    return true;
}

bool JpegEncoder::Failed() {
    State& s = *state_;
    error_.clear();
    if (!s.sinkFailed) {
        // The message is fetched before the abort below, while the error is still the current one.
        char message[JMSG_LENGTH_MAX];
        (*s.jpeg.err->format_message)(reinterpret_cast<j_common_ptr>(&s.jpeg), message);
        error_ = std::string("JPEG: ") + message;
    }
    // A failed compression cannot go on; the next Begin starts it afresh.
    jpeg_abort_compress(&s.jpeg);
    return false;
}

}  // namespace tarnscan
