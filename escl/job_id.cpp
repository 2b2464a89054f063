/*
 * Makes 128-bit identifiers as text: two 64-bit halves come either from the system's random source
 * or from hashing a seed, and Format then stamps the layout bits and prints the groups.
 */
#include "job_id.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace tarnwick::escl {

namespace {

// Version 4 (random) or 5-like (derived) layout bits over 128 bits.
std::string Format(std::uint64_t high, std::uint64_t low, unsigned version) {
    // With version 4 the third group starts with 4. The top two bits of `low` become 10, so the
    // fourth group starts with 8, 9, a or b.
    high = (high & ~0xF000ull) | (static_cast<std::uint64_t>(version) << 12);
    low = (low & ~(0xC0ull << 56)) | (0x80ull << 56);
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash) {
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

}  // namespace

std::string NewJobId() {
    std::random_device random;  // the system's unpredictable source
    const auto next64 = [&random] { return (static_cast<std::uint64_t>(random()) << 32) | random(); };
    const std::uint64_t high = next64();
    return Format(high, next64(), 4);
}

std::string StableUuid(const std::string& seed) {
    // The two starting values make two different halves out of one 64-bit hash.
    return Format(Fnv1a(seed, 0xcbf29ce484222325ull), Fnv1a(seed, 0x84222325cbf29ce4ull), 5);
}

}  // namespace tarnwick::escl
