// The built-in test chart, evaluated at any point so that every resolution and window sees the
// same page. Bands run top to bottom; all lengths are in inches.
#include <cmath>

#include "chart.h"

namespace tessport_sim {

namespace {

constexpr Rgb16 kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr Rgb16 kBlack{0, 0, 0};
constexpr double kMargin = 0.5;

constexpr Rgb16 kPatches[8] = {
    {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0, 0xFFFF, 0xFFFF},
    {0xFFFF, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0}, {0, 0, 0}, {0x8000, 0x8000, 0x8000},
};

std::uint16_t Ramp(double fraction) {
    if (fraction <= 0) return 0;
    if (fraction >= 1) return 0xFFFF;
    return static_cast<std::uint16_t>(fraction * 65535.0 + 0.5);
}

bool Inside(double x, double low, double high) { return x >= low && x < high; }

// Fraction of the way through a period, in [0, 1).
double Phase(double x, double period) { return x / period - std::floor(x / period); }

class TestChart final : public PageSource {
public:
    TestChart(double width, double height) : width_(width), height_(height) {}

    void SampleRow(double v, const double* u, std::size_t count, Rgb16* out) const override {
        Band band = BandAt(v);
        for (std::size_t i = 0; i < count; ++i) out[i] = Sample(band, u[i], v);
    }

private:
    enum class Band { kNone, kMarks, kRamp, kPatches, kLines, kWedge, kColourField, kChecker };

    Band BandAt(double v) const {
        if (v < 0 || v >= height_) return Band::kNone;
        if (Inside(v, 0.25, 0.75)) return Band::kMarks;
        if (Inside(v, 1.0, 1.5)) return Band::kRamp;
        if (Inside(v, 2.0, 2.8)) return Band::kPatches;
        if (Inside(v, 3.0, 3.8)) return Band::kLines;
        if (Inside(v, 4.0, 6.0)) return Band::kWedge;
        if (Inside(v, 6.2, 7.2)) return Band::kColourField;
        if (Inside(v, 7.4, 8.4)) return Band::kChecker;
        return Band::kNone;
    }

    Rgb16 Sample(Band band, double u, double v) const {
        if (u < 0 || u >= width_) return kWhite;
        const double inner = width_ - 2 * kMargin;
        const double x = (u - kMargin) / inner;  // 0..1 across the printed width
        switch (band) {
            case Band::kMarks:
                // A square at the top-left corner and a thin bar at the top-right one: a mirrored
                // or upside-down page puts them elsewhere.
                if (Inside(u, 0.25, 0.75)) return kBlack;
                if (Inside(u, width_ - 1.25, width_ - 0.25) && v < 0.40) return kBlack;
                return kWhite;
            case Band::kRamp: {
                if (!Inside(x, 0, 1)) return kWhite;
                std::uint16_t grey = Ramp(x);
                return {grey, grey, grey};
            }
            case Band::kPatches:
                if (!Inside(x, 0, 1)) return kWhite;
                return kPatches[static_cast<int>(x * 8)];
            case Band::kLines: {
                // Lines 1/100 inch wide every 1/50 inch: vertical on the left, horizontal on the right.
                if (!Inside(x, 0, 1)) return kWhite;
                double phase = x < 0.5 ? Phase(u, 0.02) : Phase(v, 0.02);
                return phase < 0.5 ? kBlack : kWhite;
            }
            case Band::kWedge: {
                // Vertical lines from 10 to 300 line pairs per inch, finer towards the bottom.
                if (!Inside(x, 0, 1)) return kWhite;
                double pairsPerInch = 10.0 + (v - 4.0) / 2.0 * 290.0;
                return Phase(u, 1.0 / pairsPerInch) < 0.5 ? kBlack : kWhite;
            }
            case Band::kColourField:
                // Red rises to the right, green to the left, blue downwards.
                if (!Inside(x, 0, 1)) return kWhite;
                return {Ramp(x), Ramp(1 - x), Ramp(v - 6.2)};
            case Band::kChecker:
                if (!Inside(x, 0, 1)) return kWhite;
                return (static_cast<int>(std::floor(u / 0.25)) + static_cast<int>(std::floor(v / 0.25))) % 2 ? kBlack
                                                                                                             : kWhite;
            case Band::kNone:
                break;
        }
        return kWhite;
    }

    double width_;
    double height_;
};

}  // namespace

std::unique_ptr<PageSource> MakeTestChart(double widthInches, double heightInches) {
    return std::make_unique<TestChart>(widthInches, heightInches);
}

}  // namespace tessport_sim
