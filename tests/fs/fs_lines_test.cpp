// One-line pages: where the window goes (aligned, clipped, mirrored), how many bytes a line
// has in a data block for each pixel type, and what the caller's line then holds.
#include <functional>
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint32_t kGuardBytes = 8;

Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    return bytes;
}

class FsLineTest : public FsEngineTest {
protected:
    void OpenWithArea(std::uint32_t areaWidth) {
        FreshEngine();
        IdentityFields identity;
        identity.basicResolution = 100;
        identity.main = {areaWidth, 3000};
        OpenWith(identity);
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageHeight = 1;
        record_.threshold = -1;
    }

    // Prepares the page and lets the scanner send one line of these raw bytes into a buffer of
    // exactly one delivered line (followed by guard bytes the engine must not touch).
    void DeliverOneLine(const Bytes& raw, std::uint32_t layout = 1) {
        Prepare(layout);
        lineBytes_ = info_.bytesPerLine;
        ScriptReset();
        AcceptSettings();
        Queue(StartReply(0x00, 0, 0, static_cast<std::uint32_t>(raw.size())));
        Queue(Block(raw));
        buffer_.assign(lineBytes_ + kGuardBytes, kUntouched);
        info_.status = 3;
        engine_->AcquireImage(buffer_.data(), lineBytes_, &info_);
    }

    Bytes Line() const { return Bytes(buffer_.begin(), buffer_.begin() + lineBytes_); }
    Bytes Guard() const { return Bytes(buffer_.begin() + lineBytes_, buffer_.end()); }

    std::uint32_t lineBytes_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// The delivered line: count units of the raw line, then pad copies of the last one, then
// whatever was in the buffer before.
Bytes Expected(const Bytes& raw, std::size_t unitBytes, std::size_t count, std::size_t pad, std::size_t lineBytes) {
    Bytes line(raw.begin(), raw.begin() + static_cast<long>(count * unitBytes));
    for (std::size_t i = 0; i < pad; ++i) line.insert(line.end(), raw.begin() + (count - 1) * unitBytes,
                                                      raw.begin() + count * unitBytes);
    line.resize(lineBytes, kUntouched);
    return line;
}

struct WindowCase {
    const char* name;
    std::uint32_t pixelType;  // 0: depth 1; 2: depth 8; 8: depth 12
    bool mirror;
    std::uint32_t x;
    std::uint32_t width;
    std::uint32_t areaWidth;
    std::uint32_t left;  // what the scanner is asked for
    std::uint32_t scanned;
    std::uint32_t pad;  // pixels made up at the line's end
};

TEST_F(FsLineTest, WindowIsAlignedClippedAndPadded) {
    const WindowCase cases[] = {
        {"101 at depth 8", 2, false, 0, 101, 1000, 0, 102, 0},
        {"101 at depth 1", 0, false, 0, 101, 1000, 0, 112, 0},
        {"10 at depth 1 with 20 left", 0, false, 980, 10, 1000, 980, 16, 0},
        {"40 at depth 1 with 35 left", 0, false, 965, 40, 1000, 965, 32, 8},
        {"past the right edge at depth 8", 2, false, 940, 101, 1000, 940, 60, 41},
        {"mirrored past the right edge at depth 8", 2, true, 940, 101, 1000, 940, 60, 41},
        {"mirrored, rounding grows to the left", 2, true, 10, 101, 1000, 9, 102, 0},
        {"mirrored at the area's origin", 2, true, 0, 101, 1000, 1, 100, 1},
        {"100 at depth 12", 8, false, 0, 100, 1000, 0, 112, 0},
        {"past the right edge at depth 12", 8, false, 900, 100, 1000, 900, 96, 4},
        {"mirrored at the origin at depth 12", 8, true, 0, 100, 1000, 4, 96, 4},
        {"mirrored at depth 12 with room", 8, true, 20, 100, 1000, 8, 112, 0},
        {"mirrored at the origin at depth 1", 0, true, 0, 40, 1000, 8, 32, 8},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithArea(c.areaWidth);
        record_.pixelType = c.pixelType;
        record_.mirror = c.mirror ? 1 : 0;
        record_.areaLeft = c.x;
        record_.imageWidth = c.width;
        const std::size_t rawBytes = c.pixelType == 0 ? c.scanned / 8 : c.pixelType == 2 ? c.scanned : 2 * c.scanned;
        const Bytes raw = Pattern(rawBytes);
        DeliverOneLine(raw);
        ASSERT_EQ(info_.status, 1u) << "error " << engine_->GetScanError();
        const Bytes block = SentParamBlock();
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(block[8] | block[9] << 8, static_cast<int>(c.left));
        EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.scanned));
        EXPECT_EQ(block[36], c.mirror ? 1 : 0);
        EXPECT_EQ(+record_.imageLeft, c.x);
        if (c.pixelType == 0) {
            // Bytes, not pixels: the scanned bytes that fit the line, then one byte per 8 pixels made up.
            const std::size_t copied = std::min<std::size_t>(rawBytes, lineBytes_);
            EXPECT_EQ(Line(), Expected(raw, 1, copied, (c.pad + 7) / 8, lineBytes_));
        } else {
            const std::size_t unit = c.pixelType == 2 ? 1 : 2;
            EXPECT_EQ(Line(), Expected(raw, unit, c.width - c.pad, c.pad, lineBytes_));
        }
        EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
    }
}

TEST_F(FsLineTest, WindowWithNothingLeftInsideTheAreaIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t pixelType;
        std::uint32_t x;
        std::uint32_t width;
    };
    const Case cases[] = {
        {"15 pixels left at depth 1", 0, 985, 10},
        {"1 pixel left at depth 8", 2, 999, 10},
        {"origin at the edge", 2, 1000, 10},
        {"origin beyond the edge", 8, 5000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithArea(1000);
        record_.pixelType = c.pixelType;
        record_.areaLeft = c.x;
        record_.imageWidth = c.width;
        Prepare();
        std::vector<std::uint8_t> out;
        Acquire(out, 64, 3);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), 22);
        EXPECT_TRUE(Written().empty());  // no parameter block
    }
}

struct FormatCase {
    const char* name;
    std::uint32_t pixelType;
    std::uint32_t reduce;
    std::uint32_t layout;
    std::uint32_t rawBytes;  // one line of 16 pixels as the scanner sends it
    std::function<Bytes(const Bytes&)> delivered;
};

Bytes Rgb48Reduced(const Bytes& raw, bool swap) {
    Bytes out;
    for (std::size_t p = 0; p < raw.size(); p += 6) {
        if (swap) {
            out.insert(out.end(), {raw[p + 5], raw[p + 3], raw[p + 1]});
        } else {
            out.insert(out.end(), {raw[p + 1], raw[p + 3], raw[p + 5]});
        }
    }
    return out;
}

Bytes Rgb48Swapped(const Bytes& raw) {
    Bytes out;
    for (std::size_t p = 0; p < raw.size(); p += 6) {
        out.insert(out.end(), {raw[p + 4], raw[p + 5], raw[p + 2], raw[p + 3], raw[p], raw[p + 1]});
    }
    return out;
}

Bytes HighBytes(const Bytes& raw) {
    Bytes out;
    for (std::size_t i = 1; i < raw.size(); i += 2) out.push_back(raw[i]);
    return out;
}

// Three bytes 21 43 65 hold the 12-bit samples 0x642 and 0x531.
Bytes Packed12(std::size_t pairs) {
    Bytes raw;
    for (std::size_t i = 0; i < pairs; ++i) raw.insert(raw.end(), {0x21, 0x43, 0x65});
    return raw;
}

TEST_F(FsLineTest, EachPixelTypeCutsTheLinesTheScannerSends) {
    const FormatCase cases[] = {
        {"bi-level", 0, 0, 1, 2, [](const Bytes& raw) { return Concat({raw, {kUntouched, kUntouched}}); }},
        {"grey", 2, 0, 1, 16, [](const Bytes& raw) { return raw; }},
        {"colour", 5, 0, 1, 48, [](const Bytes& raw) { return raw; }},
        {"colour, other layout", 5, 0, 2, 48, [](const Bytes& raw) { return raw; }},
        // Depth 4 in three channels: three bytes for every two pixels.
        {"12-bit colour", 6, 0, 1, 24,
         [](const Bytes&) {
             Bytes out;
             for (int i = 0; i < 8; ++i) out.insert(out.end(), {0x06, 0x42, 0x05, 0x31});
             return out;
         }},
        // 12-bit samples arrive as two bytes each, also when 8-bit samples are delivered.
        {"deep colour", 7, 0, 1, 96, [](const Bytes& raw) { return raw; }},
        {"deep colour, swapped", 7, 0, 2, 96, Rgb48Swapped},
        {"deep colour at 8 bits", 7, 1, 1, 96, [](const Bytes& raw) { return Rgb48Reduced(raw, false); }},
        {"deep colour at 8 bits, swapped", 7, 1, 2, 96, [](const Bytes& raw) { return Rgb48Reduced(raw, true); }},
        {"deep grey", 8, 0, 1, 32, [](const Bytes& raw) { return raw; }},
        {"deep grey at 8 bits", 8, 1, 1, 32, HighBytes},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithArea(1000);
        record_.pixelType = c.pixelType;
        record_.reduceDepth = c.reduce;
        record_.imageWidth = 16;
        const Bytes raw = c.pixelType == 6 ? Packed12(8) : Pattern(c.rawBytes);
        ASSERT_EQ(raw.size(), c.rawBytes);
        DeliverOneLine(raw, c.layout);
        ASSERT_EQ(info_.status, 1u) << "error " << engine_->GetScanError();
        EXPECT_EQ(info_.pageComplete, 1u);
        EXPECT_EQ(Line(), c.delivered(raw));
        EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
        EXPECT_EQ(ScriptPendingReply(), 0u);
    }
}

TEST_F(FsLineTest, BilevelLinesAreInvertedOnRequestAndNeverOverrunAnUnroundedLine) {
    OpenWithArea(1000);
    record_.pixelType = 0;
    record_.invertBilevel = 1;
    record_.imageWidth = 101;  // 13 bytes delivered; the scanner sends 112 pixels, 14 bytes
    const Bytes raw = Pattern(14);
    DeliverOneLine(raw, 4);
    ASSERT_EQ(info_.status, 1u);
    ASSERT_EQ(lineBytes_, 13u);
    Bytes inverted;
    for (std::size_t i = 0; i < 13; ++i) inverted.push_back(static_cast<std::uint8_t>(~raw[i]));
    EXPECT_EQ(Line(), inverted);
    EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
}

TEST_F(FsLineTest, GreyWithReducedDepthIsFolded) {
    OpenWithArea(1000);
    record_.pixelType = 2;
    record_.reduceDepth = 1;
    record_.imageWidth = 4;
    DeliverOneLine({11, 253, 255, 22});
    ASSERT_EQ(info_.status, 1u);
    EXPECT_EQ(Line(), (Bytes{10, 231, 234, 20}));
}

}  // namespace
}  // namespace tarnwick::test
