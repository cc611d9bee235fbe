// The SSSE3 kernel: the AVX2 kernel's method on 16 bytes at a time, for
// processors without AVX2.

#include "decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <immintrin.h>

#define VEXLORA_SSSE3 __attribute__((target("ssse3")))

namespace vexlora::decode_paths {

namespace {

constexpr std::size_t kBlock = 16;

struct Ssse3Tables {
    __m128i nibbleRows[16];
    __m128i lowHalf;
    __m128i highHalf;
};

VEXLORA_SSSE3 __m128i load(const unsigned char* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

VEXLORA_SSSE3 Ssse3Tables tablesOf(const DecodePlan& plan) {
    Ssse3Tables tables;
    for (std::size_t h = 0; h < 16; ++h)
        tables.nibbleRows[h] = load(plan.byteOf.data() + 16 * h);
    tables.lowHalf = load(plan.lowHalf.data());
    tables.highHalf = load(plan.highHalf.data());
    return tables;
}

// True if any of the 16 bytes is in the plan's bit set of special bytes.
VEXLORA_SSSE3 bool hasSpecial(const Ssse3Tables& tables, __m128i x) {
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i bitOfRow =
        _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
    const __m128i lowIndex = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0x8F)));
    const __m128i highIndex = _mm_xor_si128(lowIndex, _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i row = _mm_or_si128(_mm_shuffle_epi8(tables.lowHalf, lowIndex),
                                     _mm_shuffle_epi8(tables.highHalf, highIndex));
    const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), lowNibble);
    const __m128i hits = _mm_and_si128(row, _mm_shuffle_epi8(bitOfRow, highNibble));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(hits, _mm_setzero_si128())) != 0xFFFF;
}

// Every byte through the 256-byte lookup, one round per high nibble.
VEXLORA_SSSE3 __m128i mapBytes(const Ssse3Tables& tables, __m128i x) {
    const __m128i toIndex = _mm_set1_epi8(0x70);
    const __m128i nextRow = _mm_set1_epi8(0x10);
    __m128i result = _mm_setzero_si128();
    for (const __m128i& row : tables.nibbleRows) {
        result = _mm_or_si128(result, _mm_shuffle_epi8(row, _mm_adds_epu8(x, toIndex)));
        x = _mm_sub_epi8(x, nextRow);
    }
    return result;
}

VEXLORA_SSSE3 std::size_t ssse3DecodedSize(const DecodePlan& plan, std::string_view input) {
    if (plan.allOneByte)
        return input.size();
    const Ssse3Tables tables = tablesOf(plan);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t total = 0;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        total += hasSpecial(tables, load(in + i)) ? sumLengths(plan, in + i, kBlock) : kBlock;
    return total + sumLengths(plan, in + i, n - i);
}

VEXLORA_SSSE3 void ssse3DecodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    const Ssse3Tables tables = tablesOf(plan);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        if (!plan.allOneByte && hasSpecial(tables, x)) {
            out = copyEntries(plan, in + i, kBlock, out);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), mapBytes(tables, x));
        out += kBlock;
    }
    copyEntries(plan, in + i, n - i, out);
}

} // namespace

const Kernel kSsse3Kernel{"ssse3", ssse3DecodedSize, ssse3DecodeInto};

} // namespace vexlora::decode_paths

#endif
