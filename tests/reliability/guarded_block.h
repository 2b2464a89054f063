// Caller memory fenced by guard bytes: a write of the driver outside the block changes a
// guard (AddressSanitizer catches what lands further out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarnwick::reliability {

class GuardedBlock {
public:
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr std::uint8_t kGuardValue = 0xA5;

    explicit GuardedBlock(std::size_t size, std::uint8_t fill = 0)
        : size_(size), bytes_(size + 2 * kGuardBytes, kGuardValue) {
        std::memset(Data(), fill, size);
    }

    std::uint8_t* Data() { return bytes_.data() + kGuardBytes; }
    const std::uint8_t* Data() const { return bytes_.data() + kGuardBytes; }
    std::size_t Size() const { return size_; }

    bool GuardsIntact() const {
        for (std::size_t i = 0; i < kGuardBytes; ++i) {
            if (bytes_[i] != kGuardValue || bytes_[kGuardBytes + size_ + i] != kGuardValue) return false;
        }
        return true;
    }

private:
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tarnwick::reliability
