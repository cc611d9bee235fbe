// The AVX2 kernel: 32 input bytes at a time through a 256-byte lookup built from
// 16 shuffles, one per high nibble; blocks holding a byte whose entry is not one
// byte long go through the scalar slot copy.

#include "decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <immintrin.h>

#define VEXLORA_AVX2 __attribute__((target("avx2")))

namespace vexlora::decode_paths {

namespace {

constexpr std::size_t kBlock = 32;

struct Avx2Tables {
    __m256i nibbleRows[16];
    __m256i lowHalf;
    __m256i highHalf;
};

VEXLORA_AVX2 __m256i broadcast16(const unsigned char* bytes) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

VEXLORA_AVX2 Avx2Tables tablesOf(const DecodePlan& plan) {
    Avx2Tables tables;
    for (std::size_t h = 0; h < 16; ++h)
        tables.nibbleRows[h] = broadcast16(plan.byteOf.data() + 16 * h);
    tables.lowHalf = broadcast16(plan.lowHalf.data());
    tables.highHalf = broadcast16(plan.highHalf.data());
    return tables;
}

VEXLORA_AVX2 __m256i load(const unsigned char* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// True if any of the 32 bytes is in the plan's bit set of special bytes.
VEXLORA_AVX2 bool hasSpecial(const Avx2Tables& tables, __m256i x) {
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    const __m256i bitOfRow =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
    const __m256i lowIndex = _mm256_and_si256(x, _mm256_set1_epi8(static_cast<char>(0x8F)));
    const __m256i highIndex = _mm256_xor_si256(lowIndex, _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i row = _mm256_or_si256(_mm256_shuffle_epi8(tables.lowHalf, lowIndex),
                                        _mm256_shuffle_epi8(tables.highHalf, highIndex));
    const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(x, 4), lowNibble);
    const __m256i bit = _mm256_shuffle_epi8(bitOfRow, highNibble);
    return _mm256_testz_si256(row, bit) == 0;
}

// Every byte through the 256-byte lookup: round h handles the bytes whose high
// nibble is h, which the saturating add leaves below 0x80; the shuffle zeroes the rest.
VEXLORA_AVX2 __m256i mapBytes(const Avx2Tables& tables, __m256i x) {
    const __m256i toIndex = _mm256_set1_epi8(0x70);
    const __m256i nextRow = _mm256_set1_epi8(0x10);
    __m256i result = _mm256_setzero_si256();
    for (const __m256i& row : tables.nibbleRows) {
        result = _mm256_or_si256(result, _mm256_shuffle_epi8(row, _mm256_adds_epu8(x, toIndex)));
        x = _mm256_sub_epi8(x, nextRow);
    }
    return result;
}

VEXLORA_AVX2 std::size_t avx2DecodedSize(const DecodePlan& plan, std::string_view input) {
    if (plan.allOneByte)
        return input.size();
    const Avx2Tables tables = tablesOf(plan);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t total = 0;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        total += hasSpecial(tables, load(in + i)) ? sumLengths(plan, in + i, kBlock) : kBlock;
    return total + sumLengths(plan, in + i, n - i);
}

VEXLORA_AVX2 void avx2DecodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    const Avx2Tables tables = tablesOf(plan);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m256i x = load(in + i);
        if (!plan.allOneByte && hasSpecial(tables, x)) {
            out = copyEntries(plan, in + i, kBlock, out);
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), mapBytes(tables, x));
        out += kBlock;
    }
    copyEntries(plan, in + i, n - i, out);
}

} // namespace

const Kernel kAvx2Kernel{"avx2", avx2DecodedSize, avx2DecodeInto};

} // namespace vexlora::decode_paths

#endif
