// Every routine against a plain per-pixel model of the line rules, over random counts,
// shifts and flags, with the raw planes and the output in heap blocks of exactly the sizes
// the rules give (AddressSanitizer builds catch any access past them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lines/line_routines.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- The model -------------------------------------------------------------------------

std::uint8_t FoldGray(std::uint8_t v) {
    // The formula would map both 252 and 253 to 230, so the top three levels come from this table
    // instead, indexed by v - 253.
    constexpr std::uint8_t top[] = {231, 232, 234};
    return v <= 252 ? static_cast<std::uint8_t>(v - v / 11) : top[v - 253];
}

std::uint8_t CubeIndex(int a, int b, int c) {
    // Arguments are 3-bit values from 0 to 7, folded onto six levels so that the index stays
    // within 0 to 215. The first argument weighs most: (7, 0, 0) gives 5 * 36 = 180.
    constexpr int level[] = {0, 1, 1, 2, 3, 4, 4, 5};
    return static_cast<std::uint8_t>(36 * level[a] + 6 * level[b] + level[c]);
}

// Two pixels share a byte, the even one in the high nibble; pixel 3 is the low nibble of byte 1.
int Nibble(const std::uint8_t* plane, std::size_t pixel) {
    const std::uint8_t byte = plane[pixel / 2];
    return pixel % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

// What one routine with one set of flags does, pixel by pixel.
struct Model {
    std::string name;
    int outBytes;                                        // output bytes per pixel
    // Called with the number of raw pixels read, which can be above or below the line's count.
    std::function<std::size_t(std::size_t)> planeBytes;  // raw bytes of each plane for n pixels
    int planes;                                          // 1, or 3 for the colour cube
    bool mirrorRules;                                    // CopyLineGray8/16/16To8: skip flag and |shift|
    // Gives the output bytes for one raw pixel index and must return exactly outBytes of them,
    // because padding and final size are computed from that number.
    std::function<Bytes(const std::array<const std::uint8_t*, 3>&, std::size_t)> pixel;
    // Calls the real routine with the same flags that the pixel function above assumes; the two
    // must agree.
    std::function<void(const RawLine&, std::uint8_t*, std::int16_t)> run;
    // ShapeOf reads this copy of the flag, while run has its own captured one. It stands last with
    // a default so that models without a skip flag can leave it out.
    int skip = 0;
};

// The raw pixels read (first, n) and the padding, as the line rules define them.
struct Shape {
    // Index of the first raw pixel delivered; nonzero only when leading pixels are skipped.
    std::size_t first = 0;
    std::size_t delivered = 0;
    std::size_t padding = 0;
    // Raw pixels the planes must hold, including skipped ones, but none for padding. It sets the
    // size of the test's raw buffers.
    std::size_t rawPixels = 0;
};

// Turns count and shift into one of four outcomes: an empty line, skipped leading pixels,
// delivered pixels plus padding, or nothing delivered. The last one leaves the shape all zero, and
// Expected fills the line with zeros.
Shape ShapeOf(const Model& model, std::int32_t count, std::int16_t shift) {
    Shape shape;
    if (count <= 0) {
        return shape;
    }
    // Wider than the shift itself, so that negating -32768 below gives 32768.
    std::int64_t padding = shift;
    // This must be decided before the padding rules, since a skipping line has no padding. Count 5
    // with shift 2 reads raw pixels 2 to 6, so 7 must exist.
    if (model.mirrorRules && model.skip == 1 && shift > 0) {
        shape.first = static_cast<std::size_t>(shift);
        shape.delivered = static_cast<std::size_t>(count);
        shape.rawPixels = static_cast<std::size_t>(count) + static_cast<std::size_t>(shift);
        return shape;
    }
    if (padding < 0) {
        // Routines with the mirror rules pad by the magnitude of a negative shift; the others
        // treat it as zero.
        padding = model.mirrorRules ? -padding : 0;
    }
    // At least one pixel must remain to be repeated. With count 3, shift 2 delivers one pixel and
    // pads two, whereas shift 3 delivers nothing and needs no raw data.
    if (padding < count) {
        shape.delivered = static_cast<std::size_t>(count - padding);
        shape.padding = static_cast<std::size_t>(padding);
        shape.rawPixels = shape.delivered;
    }
    return shape;
}

Bytes Expected(const Model& model, const std::array<const std::uint8_t*, 3>& planes, std::int32_t count,
               std::int16_t shift) {
    const Shape shape = ShapeOf(model, count, shift);
    Bytes out;
    for (std::size_t i = 0; i < shape.delivered; ++i) {
        const Bytes pixel = model.pixel(planes, shape.first + i);
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
    // A separate copy is needed because inserting a vector's own range into itself is not allowed
    // and growth would invalidate the iterators. When nothing was delivered it is empty, and
    // padding is zero as well.
    const Bytes last(out.end() - (out.empty() ? 0 : model.outBytes), out.end());
    for (std::size_t i = 0; i < shape.padding; ++i) {
        out.insert(out.end(), last.begin(), last.end());
    }
    // Adds zeros only when no pixel was delivered; otherwise the length already matches. A count
    // of zero or below gives an empty line.
    out.resize(count > 0 ? static_cast<std::size_t>(count) * model.outBytes : 0, 0);
    return out;
}

std::vector<Model> Models() {
    using Planes = std::array<const std::uint8_t*, 3>;
    std::vector<Model> models;
    // The value 2 checks that only exactly 1 skips and that other nonzero flags pad.
    for (int skip : {0, 1, 2}) {
        const std::string suffix = "/skip" + std::to_string(skip);
        models.push_back({"CopyLineGray8" + suffix, 1, [](std::size_t n) { return n; }, 1, true,
                          [](const Planes& p, std::size_t i) { return Bytes{p[0][i]}; },
                          [skip](const RawLine& l, std::uint8_t* o, std::int16_t s) { CopyLineGray8(l, o, s, skip); },
                          skip});
        models.push_back({"CopyLineGray16" + suffix, 2, [](std::size_t n) { return 2 * n; }, 1, true,
                          [](const Planes& p, std::size_t i) { return Bytes{p[0][2 * i], p[0][2 * i + 1]}; },
                          [skip](const RawLine& l, std::uint8_t* o, std::int16_t s) { CopyLineGray16(l, o, s, skip); },
                          skip});
        // Two raw bytes give one output byte, the second of the pair, as samples are
        // little-endian.
        models.push_back({"CopyLineGray16To8" + suffix, 1, [](std::size_t n) { return 2 * n; }, 1, true,
                          [](const Planes& p, std::size_t i) { return Bytes{p[0][2 * i + 1]}; },
                          [skip](const RawLine& l, std::uint8_t* o, std::int16_t s) {
                              CopyLineGray16To8(l, o, s, skip);
                          },
                          skip});
    }
    models.push_back({"MapLineGray8", 1, [](std::size_t n) { return n; }, 1, false,
                      [](const Planes& p, std::size_t i) { return Bytes{FoldGray(p[0][i])}; },
                      [](const RawLine& l, std::uint8_t* o, std::int16_t s) { MapLineGray8(l, o, s); }});
    // Raw data comes in whole triples, so the pixel count is rounded up to even: 3 pixels need 6
    // bytes.
    models.push_back({"UnpackLine12", 2, [](std::size_t n) { return 3 * ((n + 1) / 2); }, 1, false,
                      [](const Planes& p, std::size_t i) {
                          const std::uint8_t* t = p[0] + 3 * (i / 2);
                          // Even pixels use the high nibbles of their triple and odd pixels the
                          // low ones; pixel 3 reads the low nibbles of bytes 3 to 5.
                          const int high = i % 2 == 0;
                          const int b0 = high ? t[0] >> 4 : t[0] & 15;
                          const int b1 = high ? t[1] >> 4 : t[1] & 15;
                          const int b2 = high ? t[2] >> 4 : t[2] & 15;
                          // b2 is the most significant nibble and stands alone in the first byte,
                          // so the 12-bit sample comes out high byte first.
                          return Bytes{static_cast<std::uint8_t>(b2), static_cast<std::uint8_t>(b1 << 4 | b0)};
                      },
                      [](const RawLine& l, std::uint8_t* o, std::int16_t s) { UnpackLine12(l, o, s); }});
    for (int swap : {0, 1}) {
        const std::string suffix = swap ? "/swap" : "";
        models.push_back({"CopyLineRgb24" + suffix, 3, [](std::size_t n) { return 3 * n; }, 1, false,
                          [swap](const Planes& p, std::size_t i) {
                              const std::uint8_t* x = p[0] + 3 * i;
                              return swap ? Bytes{x[2], x[1], x[0]} : Bytes{x[0], x[1], x[2]};
                          },
                          [swap](const RawLine& l, std::uint8_t* o, std::int16_t s) { CopyLineRgb24(l, o, swap, s); }});
        models.push_back({"CopyLineRgb48" + suffix, 6, [](std::size_t n) { return 6 * n; }, 1, false,
                          [swap](const Planes& p, std::size_t i) {
                              const std::uint8_t* x = p[0] + 6 * i;
                              // The swap works on byte pairs, so each 16-bit sample keeps its own
                              // byte order.
                              return swap ? Bytes{x[4], x[5], x[2], x[3], x[0], x[1]} : Bytes(x, x + 6);
                          },
                          [swap](const RawLine& l, std::uint8_t* o, std::int16_t s) {
                              CopyLineRgb48(l, o, swap, s, 0);
                          }});
        // Reads 6 bytes per pixel as the unreduced form does, but writes only 3.
        models.push_back({"CopyLineRgb48" + suffix + "/reduce", 3, [](std::size_t n) { return 6 * n; }, 1, false,
                          [swap](const Planes& p, std::size_t i) {
                              const std::uint8_t* x = p[0] + 6 * i;
                              return swap ? Bytes{x[5], x[3], x[1]} : Bytes{x[1], x[3], x[5]};
                          },
                          [swap](const RawLine& l, std::uint8_t* o, std::int16_t s) {
                              CopyLineRgb48(l, o, swap, s, 1);
                          }});
    }
    for (int order : {0, 1}) {
        models.push_back({"MapLineColorCube/order" + std::to_string(order), 1,
                          [](std::size_t n) { return (n + 1) / 2; }, 3, false,
                          [order](const Planes& p, std::size_t i) {
                              // Dropping the lowest bit turns the 4-bit sample into the 3-bit
                              // argument that CubeIndex needs.
                              const int first = Nibble(p[0], i) >> 1;
                              const int second = Nibble(p[1], i) >> 1;
                              const int third = Nibble(p[2], i) >> 1;
                              return Bytes{order == 0 ? CubeIndex(third, second, first)
                                                      : CubeIndex(first, second, third)};
                          },
                          [order](const RawLine& l, std::uint8_t* o, std::int16_t s) {
                              MapLineColorCube(l, o, order, s);
                          }});
    }
    return models;
}

// --- Running a routine in exact buffers ------------------------------------------------

struct Outcome {
    Bytes expected;
    Bytes actual;
};

// Builds random planes, runs the model and the routine on the same data and returns both lines.
// The caller compares them, so that its failure message can name the parameters.
Outcome RunExact(const Model& model, std::int32_t count, std::int16_t shift, std::mt19937& random) {
    // Sized by the pixels the rules allow to be read, not by count: skipping needs more and
    // padding needs fewer. A larger buffer would hide a stray read from the sanitizer.
    const std::size_t rawBytes = model.planeBytes(ShapeOf(model, count, shift).rawPixels);
    std::array<std::unique_ptr<std::uint8_t[]>, 3> planes;
    std::array<const std::uint8_t*, 3> planePointers{};
    // Single-plane models leave the other two pointers null.
    for (int p = 0; p < model.planes; ++p) {
        planes[p] = std::make_unique<std::uint8_t[]>(rawBytes);
        // The data comes from the same generator as the counts and shifts, so repeating a failing
        // run means replaying all draws from the seed.
        std::generate_n(planes[p].get(), rawBytes, [&] { return static_cast<std::uint8_t>(random()); });
        planePointers[p] = planes[p].get();
    }
    Outcome outcome;
    outcome.expected = Expected(model, planePointers, count, shift);
    const std::size_t outBytes = outcome.expected.size();
    // No guard bytes follow, so the sanitizer sees the first byte written past the line. A count
    // of zero or below gives a block of no bytes.
    auto out = std::make_unique<std::uint8_t[]>(outBytes);
    model.run(RawLine{count, planePointers[0], planePointers[1], planePointers[2]}, out.get(), shift);
    outcome.actual.assign(out.get(), out.get() + outBytes);
    return outcome;
}

std::int16_t RandomShift(std::mt19937& random) {
    // Mostly small shifts as the engines make them, sometimes the extremes of the type.
    switch (random() % 8) {
    case 0:
        return static_cast<std::int16_t>(random() % 2 == 0 ? 32767 : -32768);
    case 1:
        return static_cast<std::int16_t>(random() % 1024);
    default:
        // Six of eight draws land here and give -40 to 40, often below the count, so that padding
        // and delivery both occur. The cast to int comes first because the subtraction must be
        // able to go negative.
        return static_cast<std::int16_t>(static_cast<int>(random() % 81) - 40);
    }
}

TEST(LineRoutineModel, RandomLinesMatchTheModelInExactBuffers) {
    // Fixed so that every run draws the same cases; the failure message prints it together with
    // the run number.
    const std::uint32_t seed = 20240611;
    std::mt19937 random(seed);
    const std::vector<Model> models = Models();
    for (const Model& model : models) {
        for (int run = 0; run < 1500; ++run) {
            // Ranges from -3 to 296, so empty and negative lines occur too.
            const std::int32_t count = static_cast<std::int32_t>(random() % 300) - 3;
            const std::int16_t shift = RandomShift(random);
            const Outcome outcome = RunExact(model, count, shift, random);
            ASSERT_EQ(outcome.actual, outcome.expected)
                << model.name << " count " << count << " shift " << shift << " seed " << seed << " run " << run;
        }
    }
}

// Long lines, so that vectorised loops run their main bodies and their tails.
TEST(LineRoutineModel, LongLinesMatchTheModel) {
    std::mt19937 random(7);
    for (const Model& model : Models()) {
        // Odd and even lengths mix with odd and even shifts, so packed formats also end in a
        // half-used triple or byte.
        for (std::int32_t count : {5100, 5101, 5133, 10207}) {
            for (std::int16_t shift : {0, 1, 7, 17}) {
                const Outcome outcome = RunExact(model, count, shift, random);
                ASSERT_EQ(outcome.actual, outcome.expected) << model.name << " count " << count << " shift " << shift;
            }
        }
    }
}

// Covers the whole table in one line, which random data would not guarantee. EXPECT reports every
// wrong level instead of stopping at the first.
TEST(LineRoutineModel, EveryGreyLevelFolds) {
    Bytes raw(256);
    for (int v = 0; v < 256; ++v) {
        raw[v] = static_cast<std::uint8_t>(v);
    }
    Bytes out(256);
    MapLineGray8(RawLine{256, raw.data()}, out.data(), 0);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(out[v], FoldGray(static_cast<std::uint8_t>(v))) << "level " << v;
    }
}

TEST(LineRoutineModel, EveryCubeIndexMaps) {
    // One pixel per combination of three samples; plane 2 and the order decide the roles.
    constexpr int kPixels = 16 * 16 * 16;
    // Two pixels share a byte, so 4096 pixels need 2048 bytes per plane. The planes must start at
    // zero because setNibble only sets bits.
    Bytes plane1(kPixels / 2), plane2(kPixels / 2), plane3(kPixels / 2);
    auto setNibble = [](Bytes& plane, int pixel, int value) {
        plane[pixel / 2] |= static_cast<std::uint8_t>(pixel % 2 == 0 ? value << 4 : value);
    };
    for (int pixel = 0; pixel < kPixels; ++pixel) {
        // The 12-bit pixel number serves as the three samples, so pixel 0x5A3 holds 5, 10 and 3
        // and each combination occurs once.
        setNibble(plane1, pixel, pixel >> 8);
        setNibble(plane2, pixel, (pixel >> 4) & 15);
        setNibble(plane3, pixel, pixel & 15);
    }
    const RawLine line{kPixels, plane1.data(), plane2.data(), plane3.data()};
    Bytes order0(kPixels), order1(kPixels);
    MapLineColorCube(line, order0.data(), 0, 0);
    MapLineColorCube(line, order1.data(), 1, 0);
    for (int pixel = 0; pixel < kPixels; ++pixel) {
        const int s1 = (pixel >> 8) >> 1, s2 = ((pixel >> 4) & 15) >> 1, s3 = (pixel & 15) >> 1;
        // Order 0 gives plane 3 the weight 36 and order 1 gives it to plane 1. Pixel 0xF00 tells
        // them apart: 5 against 180.
        EXPECT_EQ(order0[pixel], CubeIndex(s3, s2, s1)) << "pixel " << pixel;
        EXPECT_EQ(order1[pixel], CubeIndex(s1, s2, s3)) << "pixel " << pixel;
    }
}

}  // namespace
}  // namespace tarnwick
