// The shuffle expansion for tables whose entries are at most 4 bytes long: 16 input bytes
// at a time, each byte is looked up to its entry's first byte and the number of its ending;
// the endings give the lengths and the further bytes, the four bytes of each entry are laid
// side by side, and each group of four entries is packed by one shuffle chosen by their
// lengths.

#include "core/decode/decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <immintrin.h>

#define VEXLORA_SSSE3 __attribute__((target("ssse3")))

namespace vexlora::decode_paths {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kGroup = 4;
// Lengths 0..4 of four entries, as the digits of a number in base 5.
constexpr std::size_t kGroupPatterns = 625;

struct GroupPacking {
    // The shuffle that packs four entries of 4 bytes side by side to their lengths.
    alignas(16) std::array<std::array<unsigned char, 16>, kGroupPatterns> order{};
    std::array<unsigned char, kGroupPatterns> total{};
};

constexpr GroupPacking kPacking = [] {
    GroupPacking packing{};
    for (std::size_t pattern = 0; pattern < kGroupPatterns; ++pattern) {
        std::size_t at = 0;
        std::size_t digits = pattern;
        for (std::size_t entry = 0; entry < kGroup; ++entry, digits /= 5) {
            for (std::size_t k = 0; k < digits % 5; ++k)
                packing.order[pattern][at++] = static_cast<unsigned char>(4 * entry + k);
        }
        packing.total[pattern] = static_cast<unsigned char>(at);
        for (; at < 16; ++at)
            packing.order[pattern][at] = 0x80;
    }
    return packing;
}();

VEXLORA_SSSE3 __m128i load(const void* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

struct Lookup {
    std::size_t rowCount;
    __m128i start[ShortEntries::kMostRows];
    __m128i firstBytes[ShortEntries::kMostRows];
    __m128i endings[ShortEntries::kMostRows];
    __m128i ownFirstByte;
    __m128i length;
    __m128i rest[ShortEntries::kLongest - 1];
};

VEXLORA_SSSE3 Lookup lookupOf(const ShortEntries& entries) {
    Lookup lookup{};
    lookup.rowCount = entries.rowCount;
    for (std::size_t r = 0; r < entries.rowCount; ++r) {
        lookup.start[r] = _mm_set1_epi8(static_cast<char>(16 * entries.rows[r]));
        lookup.firstBytes[r] = load(entries.firstBytes[r].data());
        lookup.endings[r] = load(entries.endings[r].data());
    }
    lookup.ownFirstByte = load(entries.ownFirstByte.data());
    lookup.length = load(entries.length.data());
    for (std::size_t k = 0; k < ShortEntries::kLongest - 1; ++k)
        lookup.rest[k] = load(entries.rest[k].data());
    return lookup;
}

// Bytes of a looked-up row come out of its shuffles: taking the row's start leaves them
// below 16, and the saturating add puts every other byte at 0x80 or above, which the
// shuffle turns into 0.
VEXLORA_SSSE3 __m128i rowIndex(const Lookup& lookup, std::size_t r, __m128i x) {
    return _mm_adds_epu8(_mm_sub_epi8(x, lookup.start[r]), _mm_set1_epi8(0x70));
}

} // namespace

VEXLORA_SSSE3 void shortEntriesDecodeInto(const DecodePlan& plan, std::string_view input,
                                          char* out) {
    const Lookup lookup = lookupOf(plan.shortEntries);
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    // Weights of the lengths in a group's pattern number: 1, 5, 25, 125.
    const __m128i byFive = _mm_set1_epi16(0x0501);
    const __m128i byTwentyFive = _mm_set1_epi32(0x00190001);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), lowNibbles);
        __m128i first = _mm_and_si128(x, _mm_shuffle_epi8(lookup.ownFirstByte, highNibble));
        __m128i ending = _mm_setzero_si128();
        for (std::size_t r = 0; r < lookup.rowCount; ++r) {
            const __m128i index = rowIndex(lookup, r, x);
            first = _mm_or_si128(first, _mm_shuffle_epi8(lookup.firstBytes[r], index));
            ending = _mm_or_si128(ending, _mm_shuffle_epi8(lookup.endings[r], index));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(ending, _mm_setzero_si128())) == 0xFFFF) {
            // Every entry of the block is one byte long.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
            out += kBlock;
            continue;
        }
        const __m128i second = _mm_shuffle_epi8(lookup.rest[0], ending);
        const __m128i third = _mm_shuffle_epi8(lookup.rest[1], ending);
        const __m128i fourth = _mm_shuffle_epi8(lookup.rest[2], ending);
        const __m128i lengths = _mm_shuffle_epi8(lookup.length, ending);
        // The four bytes of each entry side by side, four entries to a vector.
        const __m128i lowPairs = _mm_unpacklo_epi8(first, second);
        const __m128i highPairs = _mm_unpackhi_epi8(first, second);
        const __m128i lowTails = _mm_unpacklo_epi8(third, fourth);
        const __m128i highTails = _mm_unpackhi_epi8(third, fourth);
        const __m128i groups[4] = {
            _mm_unpacklo_epi16(lowPairs, lowTails), _mm_unpackhi_epi16(lowPairs, lowTails),
            _mm_unpacklo_epi16(highPairs, highTails), _mm_unpackhi_epi16(highPairs, highTails)};
        const __m128i patterns = _mm_madd_epi16(_mm_maddubs_epi16(lengths, byFive), byTwentyFive);
        alignas(16) std::uint32_t pattern[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(pattern), patterns);
        for (std::size_t g = 0; g < 4; ++g) {
            const __m128i order = load(kPacking.order[pattern[g]].data());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(groups[g], order));
            out += kPacking.total[pattern[g]];
        }
    }
    copyEntries(plan, in + i, n - i, out);
}

} // namespace vexlora::decode_paths

#endif
