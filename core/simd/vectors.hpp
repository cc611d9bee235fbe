#pragma once
// The vector operations the kernels are written in, once per instruction set: each struct
// gives the same names over its own vector width, so that a kernel written once as a template
// over them is built for each width. Their functions are always inlined into the kernels,
// which are built for the same instruction set (core/simd/target_region.hpp).

#include "core/simd/kernel_list.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#define VEXLORA_SSSE3_OP __attribute__((always_inline, target("ssse3"))) static
#define VEXLORA_AVX2_OP __attribute__((always_inline, target("avx2"))) static

namespace vexlora::simd {

struct Ssse3 {
    using Vector = __m128i;
    static constexpr std::size_t kBytes = 16;
    // One bit per byte in mask().
    static constexpr std::uint32_t kAllBytes = 0xFFFF;
    // Without SSE4.1 there is no byte blend: a whole 256-byte lookup goes row by row.
    static constexpr bool kBlends = false;

    VEXLORA_SSSE3_OP Vector load(const void* at) {
        return _mm_loadu_si128(static_cast<const __m128i*>(at));
    }
    VEXLORA_SSSE3_OP void store(void* at, Vector x) {
        _mm_storeu_si128(static_cast<__m128i*>(at), x);
    }
    // The 16 bytes at `at` in every 16-byte lane.
    VEXLORA_SSSE3_OP Vector broadcast16(const void* at) { return load(at); }
    VEXLORA_SSSE3_OP Vector splat(char byte) { return _mm_set1_epi8(byte); }
    VEXLORA_SSSE3_OP Vector zero() { return _mm_setzero_si128(); }
    VEXLORA_SSSE3_OP Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    VEXLORA_SSSE3_OP Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    VEXLORA_SSSE3_OP Vector bitXor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    // The bits of b that are clear in a.
    VEXLORA_SSSE3_OP Vector andNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
    // Each byte of `table`'s 16-byte lane picked by the low nibble of `index`, 0 where
    // `index` has bit 7 set.
    VEXLORA_SSSE3_OP Vector shuffle(Vector table, Vector index) {
        return _mm_shuffle_epi8(table, index);
    }
    VEXLORA_SSSE3_OP Vector highNibbles(Vector x) {
        return _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0F));
    }
    VEXLORA_SSSE3_OP Vector addSaturated(Vector a, Vector b) { return _mm_adds_epu8(a, b); }
    VEXLORA_SSSE3_OP Vector subtract(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    VEXLORA_SSSE3_OP Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    // Signed bytes.
    VEXLORA_SSSE3_OP Vector greater(Vector a, Vector b) { return _mm_cmpgt_epi8(a, b); }
    // Bit i for bit 7 of byte i.
    VEXLORA_SSSE3_OP std::uint32_t mask(Vector x) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(x));
    }
    // 0xFF for each byte whose bit is set in `bits` (bit i for byte i).
    VEXLORA_SSSE3_OP Vector fromBits(std::uint32_t bits) {
        const __m128i bit =
            _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
        const __m128i spread =
            _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                             _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
    }
    // `first`, then the bytes of x but its last.
    VEXLORA_SSSE3_OP Vector precededBy(Vector x, char first) {
        return _mm_alignr_epi8(x, _mm_set1_epi8(first), 15);
    }
    // The sums of each 8 bytes, in 64-bit lanes.
    VEXLORA_SSSE3_OP Vector sumBytes(Vector x) { return _mm_sad_epu8(x, _mm_setzero_si128()); }
    VEXLORA_SSSE3_OP Vector add64(Vector a, Vector b) { return _mm_add_epi64(a, b); }
    VEXLORA_SSSE3_OP std::uint64_t sumLanes(Vector x) {
        alignas(16) std::uint64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), x);
        return lanes[0] + lanes[1];
    }
    // 16-byte lane h of x.
    VEXLORA_SSSE3_OP __m128i lane(Vector x, std::size_t) { return x; }
};

struct Avx2 {
    using Vector = __m256i;
    static constexpr std::size_t kBytes = 32;
    static constexpr std::uint32_t kAllBytes = 0xFFFFFFFF;
    static constexpr bool kBlends = true;

    VEXLORA_AVX2_OP Vector load(const void* at) {
        return _mm256_loadu_si256(static_cast<const __m256i*>(at));
    }
    VEXLORA_AVX2_OP void store(void* at, Vector x) {
        _mm256_storeu_si256(static_cast<__m256i*>(at), x);
    }
    VEXLORA_AVX2_OP Vector broadcast16(const void* at) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(at)));
    }
    VEXLORA_AVX2_OP Vector splat(char byte) { return _mm256_set1_epi8(byte); }
    VEXLORA_AVX2_OP Vector zero() { return _mm256_setzero_si256(); }
    VEXLORA_AVX2_OP Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    VEXLORA_AVX2_OP Vector bitOr(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    VEXLORA_AVX2_OP Vector bitXor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    VEXLORA_AVX2_OP Vector andNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
    VEXLORA_AVX2_OP Vector shuffle(Vector table, Vector index) {
        return _mm256_shuffle_epi8(table, index);
    }
    VEXLORA_AVX2_OP Vector highNibbles(Vector x) {
        return _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
    }
    VEXLORA_AVX2_OP Vector addSaturated(Vector a, Vector b) { return _mm256_adds_epu8(a, b); }
    VEXLORA_AVX2_OP Vector subtract(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    VEXLORA_AVX2_OP Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    VEXLORA_AVX2_OP Vector greater(Vector a, Vector b) { return _mm256_cmpgt_epi8(a, b); }
    VEXLORA_AVX2_OP std::uint32_t mask(Vector x) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
    }
    VEXLORA_AVX2_OP Vector fromBits(std::uint32_t bits) {
        const __m256i bit =
            _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8,
                             16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
        const __m256i spread =
            _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
    }
    VEXLORA_AVX2_OP Vector precededBy(Vector x, char first) {
        // Each 16-byte lane takes its first byte from the end of the lane below it.
        const __m256i below = _mm256_permute2x128_si256(_mm256_set1_epi8(first), x, 0x21);
        return _mm256_alignr_epi8(x, below, 15);
    }
    VEXLORA_AVX2_OP Vector sumBytes(Vector x) { return _mm256_sad_epu8(x, _mm256_setzero_si256()); }
    VEXLORA_AVX2_OP Vector add64(Vector a, Vector b) { return _mm256_add_epi64(a, b); }
    VEXLORA_AVX2_OP std::uint64_t sumLanes(Vector x) {
        alignas(32) std::uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), x);
        return lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    VEXLORA_AVX2_OP __m128i lane(Vector x, std::size_t h) {
        return h == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
    }
    // Each byte from b where bit 7 of `selector`'s byte is set, else from a.
    VEXLORA_AVX2_OP Vector blend(Vector a, Vector b, Vector selector) {
        return _mm256_blendv_epi8(a, b, selector);
    }
    VEXLORA_AVX2_OP Vector add(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
};

} // namespace vexlora::simd

#undef VEXLORA_SSSE3_OP
#undef VEXLORA_AVX2_OP

#endif
