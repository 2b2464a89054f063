#include "paper_sizes.h"

#include <array>

namespace tessport_sim {

namespace {

// Bit 0x8000 is the first status byte's 0x80, bit 0x0001 the second byte's 0x01.
constexpr std::array<PaperSize, 14> kPaperSizes{{
    {"a3", 1169, 1654, 0x8000},
    {"ledger", 1100, 1700, 0x4000},
    {"b4", 1012, 1433, 0x2000},
    {"legal", 850, 1400, 0x1000},
    {"a4", 827, 1169, 0x0800},
    {"a4-landscape", 1169, 827, 0x0400},
    {"letter", 850, 1100, 0x0200},
    {"letter-landscape", 1100, 850, 0x0100},
    {"b5", 717, 1012, 0x0080},
    {"b5-landscape", 1012, 717, 0x0040},
    {"a5", 583, 827, 0x0020},
    {"a5-landscape", 827, 583, 0x0010},
    {"executive", 725, 1050, 0x0008},
    {"executive-landscape", 1050, 725, 0x0004},
}};

}  // namespace

const PaperSize* FindPaperSize(std::string_view name) {
    for (const PaperSize& paper : kPaperSizes) {
        if (paper.name == name) return &paper;
    }
    return nullptr;
}

}  // namespace tessport_sim
