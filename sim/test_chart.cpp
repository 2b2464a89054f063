// The built-in test chart, evaluated at any point so that every resolution and window sees the
// same page. Bands run top to bottom; all lengths are in inches.
#include <algorithm>
#include <bit>
#include <cstdint>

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

// floor() for the chart's non-negative quotients: truncation gives the same value without a
// library call per pixel.
double FloorOfNonNegative(double x) { return static_cast<double>(static_cast<std::int64_t>(x)); }

// The fractional part of a non-negative count of periods, in [0, 1).
double Fraction(double periods) { return periods - FloorOfNonNegative(periods); }

enum class Band : std::uint32_t { kNone, kMarks, kRamp, kPatches, kLines, kWedge, kColourField, kChecker };

// Pairs of lines per inch of the wedge at height v.
double WedgePairsPerInch(double v) { return 10.0 + (v - 4.0) / 2.0 * 290.0; }

std::uint16_t ColourFieldBlue(double v) { return Ramp(v - 6.2); }

// Whether x (>= 0) falls in an odd quarter inch: the checkerboard's squares, across and down.
bool OddQuarterInch(double x) { return static_cast<std::int64_t>(FloorOfNonNegative(x / 0.25)) % 2 != 0; }

// Whether x (>= 0) falls on one of the fine lines: 1/100 inch wide every 1/50 inch.
bool OnFineLine(double x) { return Fraction(x / 0.02) < 0.5; }

// Whether the marks' row at v also crosses the bar at the top-right corner.
bool MarksBarRow(double v) { return v < 0.40; }

class TestChart final : public PageSource {
public:
    TestChart(double width, double height) : width_(width), height_(height) {}

    // One pass per band, so that whatever depends on the row alone is worked out once per row.
    void SampleRow(double v, const double* u, std::size_t count, Rgb16* out) const override {
        const Band band = BandAt(v);
        switch (band) {
            case Band::kMarks: {
                // A square at the top-left corner and a thin bar at the top-right one: a mirrored
                // or upside-down page puts them elsewhere.
                const bool bar = MarksBarRow(v);
                Fill(u, count, out, [&](double ui, double) {
                    if (Inside(ui, 0.25, 0.75)) return kBlack;
                    return bar && Inside(ui, width_ - 1.25, width_ - 0.25) ? kBlack : kWhite;
                });
                return;
            }
            case Band::kRamp:
                FillPrinted(u, count, out, [](double, double x) {
                    const std::uint16_t grey = Ramp(x);
                    return Rgb16{grey, grey, grey};
                });
                return;
            case Band::kPatches:
                FillPrinted(u, count, out, [](double, double x) { return kPatches[static_cast<int>(x * 8)]; });
                return;
            case Band::kLines: {
                // Lines 1/100 inch wide every 1/50 inch: vertical on the left, horizontal on the right.
                const Rgb16 right = OnFineLine(v) ? kBlack : kWhite;
                FillPrinted(u, count, out, [&](double ui, double x) {
                    if (x >= 0.5) return right;
                    return OnFineLine(ui) ? kBlack : kWhite;
                });
                return;
            }
            case Band::kWedge: {
                // Vertical lines from 10 to 300 line pairs per inch, finer towards the bottom.
                const double pairsPerInch = WedgePairsPerInch(v);
                FillPrinted(u, count, out,
                            [&](double ui, double) { return Fraction(ui * pairsPerInch) < 0.5 ? kBlack : kWhite; });
                return;
            }
            case Band::kColourField: {
                // Red rises to the right, green to the left, blue downwards.
                const std::uint16_t blue = ColourFieldBlue(v);
                FillPrinted(u, count, out, [&](double, double x) { return Rgb16{Ramp(x), Ramp(1 - x), blue}; });
                return;
            }
            case Band::kChecker: {
                const bool oddRow = OddQuarterInch(v);
                FillPrinted(u, count, out, [&](double ui, double) {
                    return OddQuarterInch(ui) != oddRow ? kBlack : kWhite;
                });
                return;
            }
            case Band::kNone:
                break;
        }
        std::fill(out, out + count, kWhite);
    }

    // The key holds exactly the value that SampleRow takes from v for the band.
    RowKey RowKeyAt(double v) const override {
        const Band band = BandAt(v);
        std::uint64_t detail = 0;
        switch (band) {
            case Band::kMarks: detail = MarksBarRow(v); break;
            case Band::kLines: detail = OnFineLine(v); break;
            case Band::kWedge: detail = std::bit_cast<std::uint64_t>(WedgePairsPerInch(v)); break;
            case Band::kColourField: detail = ColourFieldBlue(v); break;
            case Band::kChecker: detail = OddQuarterInch(v); break;
            case Band::kNone: case Band::kRamp: case Band::kPatches: break;
        }
        return RowKey{static_cast<std::uint32_t>(band), detail};
    }

private:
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

    // Off the platen is white; `colour(u, x)` gets x, the fraction of the printed width.
    template <typename Colour>
    void Fill(const double* u, std::size_t count, Rgb16* out, Colour colour) const {
        const double perInner = 1.0 / (width_ - 2 * kMargin);
        for (std::size_t i = 0; i < count; ++i) {
            const double ui = u[i];
            out[i] = ui < 0 || ui >= width_ ? kWhite : colour(ui, (ui - kMargin) * perInner);
        }
    }

    // As Fill, white outside the printed width as well.
    template <typename Colour>
    void FillPrinted(const double* u, std::size_t count, Rgb16* out, Colour colour) const {
        Fill(u, count, out, [&](double ui, double x) { return Inside(x, 0, 1) ? colour(ui, x) : kWhite; });
    }

    double width_;
    double height_;
};

}  // namespace

std::unique_ptr<PageSource> MakeTestChart(double widthInches, double heightInches) {
    return std::make_unique<TestChart>(widthInches, heightInches);
}

}  // namespace tessport_sim
