#pragma once
// Which runs of letters real text in each language holds: four letters in a row, and whole
// words. Pairs of letters cannot tell "Число" from "Дисло" or "Если" from "Йсли"; runs seen
// in real text can.

#include "core/guess/letter_pairs.hpp"

#include <array>
#include <cstdint>

namespace vexlora {

// A set of runs of letter classes as a Bloom filter of 2^16 bits, two bits a run: it never
// misses a run it holds, and takes some runs it lacks for ones it holds, by how many it holds
// from 1 in 250 (Macedonian words) to 1 in 5 (Ukrainian words).
class RunFilter {
  public:
    using Bits = std::array<std::uint64_t, (std::size_t{1} << 16) / 64>;

    constexpr RunFilter() = default;
    constexpr explicit RunFilter(const Bits& bits) : bits_(bits) {}

    constexpr void add(std::uint32_t hash) {
        set(hash & 0xFFFF);
        set(hash >> 16);
    }
    [[nodiscard]] constexpr bool contains(std::uint32_t hash) const {
        return test(hash & 0xFFFF) && test(hash >> 16);
    }
    [[nodiscard]] constexpr const Bits& bits() const { return bits_; }

  private:
    constexpr void set(std::uint32_t bit) { bits_[bit / 64] |= std::uint64_t{1} << (bit % 64); }
    [[nodiscard]] constexpr bool test(std::uint32_t bit) const {
        return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
    }
    Bits bits_{};
};

// The hash of a run of letter classes, built one class at a time from kRunStart.
inline constexpr std::uint32_t kRunStart = 2166136261u;
[[nodiscard]] constexpr std::uint32_t runWith(std::uint32_t run, LetterPairClass next) {
    return (run ^ next) * 16777619u;
}
// Spreads a word's hash from runWith, or four letter classes packed a byte each, over the
// bits of a filter.
[[nodiscard]] constexpr std::uint32_t filterHash(std::uint32_t run) {
    run ^= run >> 16;
    run *= 0x85EBCA6Bu;
    run ^= run >> 13;
    run *= 0xC2B2AE35u;
    return run ^ run >> 16;
}

struct LetterRuns {
    // Four letters in a row, seen three times or more.
    RunFilter fourLetters;
    // Words (runs of two letters or more between other characters), seen twice or more.
    RunFilter words;
};

// In the order of kLanguageModels.
extern const std::array<LetterRuns, kLanguageCount> kLetterRuns;

} // namespace vexlora
