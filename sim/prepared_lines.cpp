/*
 * Serves the raw lines of a page from image rows that are rendered on first use and then kept.
 * BeginPage gives each image row a slot number, shared by rows with equal keys; Line works out row
 * and plane, and Row fills the slot if it is still null. Slots point into the arena, so Forget
 * empties the key map, slots, arena and byte count together. BeginPage has to come before Line,
 * which uses the renderer unchecked.
 */
#include "prepared_lines.h"

namespace tessport_sim {

namespace {

// The settings that make the lines of a row; the window's top and height only choose rows.
bool LinesMadeAlike(const ScanSettings& a, const ScanSettings& b) {
    return a.xDpi == b.xDpi && a.yDpi == b.yDpi && a.left == b.left && a.width == b.width &&
           a.colourCode == b.colourCode && a.depth == b.depth && a.mirror == b.mirror && a.threshold == b.threshold &&
           a.tone == b.tone;
}

}  // namespace

std::size_t PreparedLines::KeyHash::operator()(const RowKey& key) const {
    return std::hash<std::uint64_t>{}(key.detail * 0x9E3779B97F4A7C15ull ^ key.kind);
}

void PreparedLines::Forget() {
    slotOfKey_.clear();
    slots_.clear();
    arena_.Reset(rowBytes_);
    storedBytes_ = 0;
    scratchSlot_ = UINT32_MAX;
}

void PreparedLines::BeginPage(std::unique_ptr<ScanRenderer> renderer) {
    // Sources are compared by address, and this must happen before the old renderer is replaced.
    const bool alike = renderer_ && &renderer_->Source() == &renderer->Source() &&
                       LinesMadeAlike(renderer_->Settings(), renderer->Settings());
    renderer_ = std::move(renderer);
    rowBytes_ = static_cast<std::size_t>(renderer_->BytesPerLine()) * renderer_->Planes();
    // Forget sizes the arena from rowBytes_, so the new value has to be in place by now.
    if (!alike) Forget();
    const std::uint32_t rows = renderer_->Settings().height;
    slotOfRow_.resize(rows);
    for (std::uint32_t row = 0; row < rows; ++row) {
        const auto nextSlot = static_cast<std::uint32_t>(slots_.size());
        auto [entry, added] = slotOfKey_.try_emplace(renderer_->RowKeyOf(row), nextSlot);
        if (added) slots_.emplace_back();
        slotOfRow_[row] = entry->second;
    }
}

const std::uint8_t* PreparedLines::Line(std::uint32_t line) {
    const std::uint32_t planes = renderer_->Planes();
    return Row(line / planes) + static_cast<std::size_t>(line % planes) * renderer_->BytesPerLine();
}

const std::uint8_t* PreparedLines::Row(std::uint32_t row) {
    const std::uint32_t slot = slotOfRow_[row];
    if (slots_[slot] != nullptr) return slots_[slot];
    std::uint8_t* target = nullptr;
    if (storedBytes_ + rowBytes_ <= budget_) {
        // If NewRow throws, the slot stays null and the byte count unchanged.
        slots_[slot] = arena_.NewRow();
        storedBytes_ += rowBytes_;
        target = slots_[slot];
    } else {
        // The planes of one over-budget row are rendered together, so asking for its next line
        // finds them here.
        if (slot == scratchSlot_) return scratch_.data();
        scratch_.resize(rowBytes_);
        scratchSlot_ = slot;
        target = scratch_.data();
    }
    const std::uint32_t planes = renderer_->Planes();
    const std::size_t bytesPerLine = renderer_->BytesPerLine();
    for (std::uint32_t plane = 0; plane < planes; ++plane) {
        renderer_->RenderLine(row * planes + plane, target + plane * bytesPerLine);
    }
    return target;
}

}  // namespace tessport_sim
