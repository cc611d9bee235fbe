#pragma once
// Which runs of four letters real text in each language holds. Pairs of letters cannot tell
// "Если" from "Йсли"; runs seen in real text can.

#include "core/guess/letter_pairs.hpp"

#include <array>
#include <cstdint>

namespace vexlora {

// A set of runs of letter classes as a Bloom filter of 2^16 bits, two bits a run: it never
// misses a run it holds, and takes some runs it lacks for ones it holds, by how many it holds
// from 1 in 90 (Macedonian) to 1 in 7 (Ukrainian).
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

// Spreads four letter classes packed a byte each over the bits of a filter.
[[nodiscard]] constexpr std::uint32_t filterHash(std::uint32_t run) {
    run ^= run >> 16;
    run *= 0x85EBCA6Bu;
    run ^= run >> 13;
    run *= 0xC2B2AE35u;
    return run ^ run >> 16;
}

// Four letters in a row seen three times or more, in the order of kLanguageModels.
extern const std::array<RunFilter, kLanguageCount> kFourLetterRuns;

} // namespace vexlora
