#pragma once
// How often real text in each language writes each word: its chance among the words of the
// language, for the words the counted text holds often enough to tell. The letter pairs give
// every word some chance, and about the same to "Число" as to "Дисло"; a word of these has
// the chance it has in real text instead.

#include "core/guess/letter_pairs.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vexlora {

// The hash of a word, built one letter class at a time from kWordStart.
inline constexpr std::uint32_t kWordStart = 2166136261u;
[[nodiscard]] constexpr std::uint32_t wordWith(std::uint32_t word, LetterPairClass next) {
    return (word ^ next) * 16777619u;
}

// The words of every language in one hashed table: buckets of four 32-bit slots, each a
// 28-bit fingerprint (never 0, so that 0 is an empty slot) and a 4-bit code of the chance.
// A word takes a slot in the less full of the two buckets of its hash, so a word the table
// lacks passes for one it holds by 8 chances in 2^28 at most: one that did would have its
// chance in place of the far smaller one its letters give it, enough to turn a guess.
class WordChances {
  public:
    static constexpr std::size_t kBucketCount = std::size_t{1} << 13;
    // Two slots to a word, the first in the low half.
    using Buckets = std::array<std::uint64_t, 2 * kBucketCount>;

    // A code stands for the natural logarithm kLowestLogChance + code * kLogChanceStep.
    static constexpr double kLowestLogChance = -11.5;
    static constexpr double kLogChanceStep = 0.6;
    static constexpr int kCodeCount = 16;

    constexpr WordChances() = default;
    constexpr explicit WordChances(const Buckets& buckets) : buckets_(buckets) {}

    // Adds a word, its hash from wordWith, of `language` (the index into kLanguageModels);
    // false when both its buckets are full.
    constexpr bool add(std::size_t language, std::uint32_t word, int code) {
        const Place place = placeOf(language, word);
        const int first = usedSlots(place.first);
        const int second = usedSlots(place.second);
        const std::size_t bucket = first <= second ? place.first : place.second;
        const int slot = std::min(first, second);
        if (slot == 4)
            return false;
        buckets_[2 * bucket + slot / 2] |= std::uint64_t{place.fingerprint << 4 | code}
                                           << (32 * (slot % 2));
        return true;
    }

    // The natural logarithm of the word's chance in `language`, or nothing when the table
    // lacks the word.
    [[nodiscard]] constexpr std::optional<double> logChance(std::size_t language,
                                                            std::uint32_t word) const {
        const Place place = placeOf(language, word);
        for (const std::size_t bucket : {place.first, place.second}) {
            for (int slot = 0; slot < 4; ++slot) {
                const std::uint32_t held = slotAt(bucket, slot);
                if (held >> 4 == place.fingerprint)
                    return kLowestLogChance + (held & 0xF) * kLogChanceStep;
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] constexpr const Buckets& buckets() const { return buckets_; }

  private:
    struct Place {
        std::size_t first;
        std::size_t second;
        std::uint32_t fingerprint;
    };
    [[nodiscard]] static constexpr Place placeOf(std::size_t language, std::uint32_t word) {
        std::uint64_t hash = (std::uint64_t{word} << 3 | language) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 29;
        hash *= 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 32;
        const auto fingerprint = static_cast<std::uint32_t>(hash >> 26 & 0xFFFFFFF);
        return {hash & (kBucketCount - 1), hash >> 13 & (kBucketCount - 1),
                fingerprint == 0 ? 1 : fingerprint};
    }
    [[nodiscard]] constexpr std::uint32_t slotAt(std::size_t bucket, int slot) const {
        return static_cast<std::uint32_t>(buckets_[2 * bucket + slot / 2] >> (32 * (slot % 2)));
    }
    // Slots fill from the lowest.
    [[nodiscard]] constexpr int usedSlots(std::size_t bucket) const {
        int used = 0;
        while (used < 4 && slotAt(bucket, used) != 0)
            ++used;
        return used;
    }
    Buckets buckets_{};
};

// The words of the languages of kLanguageModels.
extern const WordChances kWordChances;

} // namespace vexlora
