// Turns what lies on the platen into the scanner's raw lines for one page: samples the window at
// the scan resolution, applies mirror and tone, and packs the samples as the colour code and
// depth require. Everything that does not change from line to line is prepared once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chart.h"
#include "tone.h"

namespace tessport_sim {

class ScanRenderer {
public:
    ScanRenderer(const PageSource& source, const ScanSettings& settings);

    const PageSource& Source() const { return source_; }
    const ScanSettings& Settings() const { return settings_; }
    std::uint32_t BytesPerLine() const { return bytesPerLine_; }
    // Raw lines per image row: three for the line-sequence colour codes, else one.
    std::uint32_t Planes() const { return planes_; }
    std::uint32_t LineCount() const { return settings_.height * planes_; }
    // Writes raw line `line` (< LineCount()) as BytesPerLine() bytes.
    void RenderLine(std::uint32_t line, std::uint8_t* out);
    // The source's key of image row `row` (< settings.height): rows with equal keys render alike.
    RowKey RowKeyOf(std::uint32_t row) const { return source_.RowKeyAt(RowInches(row)); }

private:
    enum Channel { kRed, kGreen, kBlue, kGrey };

    double RowInches(std::uint32_t row) const { return (settings_.top + row + 0.5) / settings_.yDpi; }
    void SampleImageRow(std::uint32_t row);
    template <typename Sample>
    void EncodeLine(std::uint32_t line, Sample* samples) const;
    template <typename Sample, typename Component>
    void EncodeChannel(Sample* samples, std::uint32_t component, const ToneLut& lut, Component value) const;
    // Packs samples_ of a line deeper or shallower than a byte per sample.
    void Pack(std::uint8_t* out) const;

    const PageSource& source_;
    ScanSettings settings_;
    std::uint32_t planes_ = 1;             // raw lines per image line
    std::uint32_t channelsPerLine_ = 1;    // samples per pixel within one raw line
    std::uint32_t wireBits_ = 8;
    std::uint32_t bytesPerLine_ = 0;
    std::uint8_t threshold_ = 0x80;
    std::vector<std::array<Channel, 3>> lineChannels_;  // per plane, the channels of a pixel
    std::array<ToneLut, 4> luts_{};                      // by Channel
    std::vector<double> columnInches_;                   // per delivered column, mirror applied
    std::vector<Rgb16> row_;
    std::uint32_t sampledRow_ = UINT32_MAX;
    std::vector<std::uint16_t> samples_;  // of a line, for Pack
};

}  // namespace tessport_sim
