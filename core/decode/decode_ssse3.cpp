// The SSSE3 kernel, for processors without AVX2: 16 input bytes at a time
// through a byte lookup of the rows the table changes; blocks holding bytes whose
// entry is not one byte long go through the slot copy whole, or, for input dense in such
// bytes, through the shuffle expansion of short entries where the table allows it.

#include "core/decode/decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <immintrin.h>

#define VEXLORA_SSSE3 __attribute__((target("ssse3")))

namespace vexlora::decode_paths {

namespace {

constexpr std::size_t kBlock = 16;

VEXLORA_SSSE3 __m128i load(const unsigned char* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

// A 256-byte table as the rows of 16 bytes (by high nibble) to look up; the
// bytes of the other rows are kept as they are.
struct RowLookup {
    __m128i keep;
    std::size_t count = 0;
    __m128i row[16];
    __m128i start[16];
};

VEXLORA_SSSE3 void addRow(RowLookup& lookup, const unsigned char* table, std::size_t row) {
    lookup.row[lookup.count] = load(table + 16 * row);
    lookup.start[lookup.count] = _mm_set1_epi8(static_cast<char>(16 * row));
    ++lookup.count;
}

VEXLORA_SSSE3 RowLookup changedRowsOf(const DecodePlan& plan) {
    RowLookup lookup;
    lookup.keep = load(plan.unchangedRowMask.data());
    for (std::size_t k = 0; k < plan.changedRowCount; ++k)
        addRow(lookup, plan.byteOf.data(), plan.changedRows[k]);
    return lookup;
}

VEXLORA_SSSE3 RowLookup allRowsOf(const std::array<unsigned char, 256>& table) {
    RowLookup lookup;
    lookup.keep = _mm_setzero_si128();
    for (std::size_t row = 0; row < 16; ++row)
        addRow(lookup, table.data(), row);
    return lookup;
}

// Bytes of a looked-up row come out of its shuffle: taking the row's start
// leaves them below 16, and the saturating add puts every other byte at 0x80
// or above, which the shuffle turns into 0.
VEXLORA_SSSE3 __m128i lookup(const RowLookup& rows, __m128i x) {
    const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0F));
    __m128i result = _mm_and_si128(x, _mm_shuffle_epi8(rows.keep, highNibble));
    for (std::size_t k = 0; k < rows.count; ++k) {
        const __m128i index = _mm_adds_epu8(_mm_sub_epi8(x, rows.start[k]), _mm_set1_epi8(0x70));
        result = _mm_or_si128(result, _mm_shuffle_epi8(rows.row[k], index));
    }
    return result;
}

struct SpecialSet {
    __m128i lowHalf;
    __m128i highHalf;
};

VEXLORA_SSSE3 SpecialSet specialSetOf(const DecodePlan& plan) {
    return {load(plan.lowHalf.data()), load(plan.highHalf.data())};
}

// One bit per byte of x (bit i for byte i) that is in the plan's set of special bytes.
VEXLORA_SSSE3 std::uint32_t specialBits(const SpecialSet& set, __m128i x) {
    const __m128i bitOfRow =
        _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
    const __m128i lowIndex = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0x8F)));
    const __m128i highIndex = _mm_xor_si128(lowIndex, _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i row = _mm_or_si128(_mm_shuffle_epi8(set.lowHalf, lowIndex),
                                     _mm_shuffle_epi8(set.highHalf, highIndex));
    const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0F));
    const __m128i hits = _mm_and_si128(row, _mm_shuffle_epi8(bitOfRow, highNibble));
    const auto clear =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hits, _mm_setzero_si128())));
    return ~clear & 0xFFFF;
}

// The decoded size through the plan's length sets, whose bytes are counted in byte lanes and
// summed every kBlocksPerSum blocks.
constexpr std::size_t kBlocksPerSum = 255;

template <std::size_t Sets>
VEXLORA_SSSE3 std::size_t countedSize(const LengthSets& sets, const unsigned char* in,
                                      std::size_t n) {
    SpecialSet members[Sets];
    for (std::size_t s = 0; s < Sets; ++s)
        members[s] = {load(sets.lowHalf[s].data()), load(sets.highHalf[s].data())};
    const __m128i bitOfRow =
        _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    long extra = 0;
    std::size_t i = 0;
    while (i + kBlock <= n) {
        __m128i counts[Sets];
        for (std::size_t s = 0; s < Sets; ++s)
            counts[s] = _mm_setzero_si128();
        for (std::size_t b = 0; b < kBlocksPerSum && i + kBlock <= n; ++b, i += kBlock) {
            const __m128i x = load(in + i);
            // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
            const __m128i lowIndex = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0x8F)));
            const __m128i highIndex =
                _mm_xor_si128(lowIndex, _mm_set1_epi8(static_cast<char>(0x80)));
            const __m128i highNibble = _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0F));
            const __m128i bit = _mm_shuffle_epi8(bitOfRow, highNibble);
            for (std::size_t s = 0; s < Sets; ++s) {
                const __m128i row = _mm_or_si128(_mm_shuffle_epi8(members[s].lowHalf, lowIndex),
                                                 _mm_shuffle_epi8(members[s].highHalf, highIndex));
                counts[s] = _mm_sub_epi8(counts[s], _mm_cmpeq_epi8(_mm_and_si128(row, bit), bit));
            }
        }
        for (std::size_t s = 0; s < Sets; ++s) {
            alignas(16) std::uint64_t lanes[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                            _mm_sad_epu8(counts[s], _mm_setzero_si128()));
            extra += sets.extra[s] * static_cast<long>(lanes[0] + lanes[1]);
        }
    }
    return static_cast<std::size_t>(static_cast<long>(i) + extra);
}

// One count per number of length sets, so that each one's loop unrolls.
constexpr BlockCounters kBlockCounters{countedSize<1>, countedSize<2>, countedSize<3>,
                                       countedSize<LengthSets::kMost>};

VEXLORA_SSSE3 std::size_t ssse3DecodedSize(const DecodePlan& plan, std::string_view input) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    if (plan.allOneByte)
        return n;
    if (plan.lengthSets.usable)
        return countedDecodedSize(plan, in, n, kBlock, kBlockCounters);
    if (!plan.lengthsFitBytes)
        return sumLengths(plan, in, n);
    // The lengths of a block with special bytes are looked up as bytes and summed
    // in groups of eight into 64-bit lanes; other blocks count their own size.
    const RowLookup lengths = allRowsOf(plan.lengthByte);
    const SpecialSet special = specialSetOf(plan);
    __m128i sums = _mm_setzero_si128();
    std::size_t clean = 0;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        if (specialBits(special, x) != 0)
            sums = _mm_add_epi64(sums, _mm_sad_epu8(lookup(lengths, x), _mm_setzero_si128()));
        else
            clean += kBlock;
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    return clean + lanes[0] + lanes[1] + sumLengths(plan, in + i, n - i);
}

VEXLORA_SSSE3 void ssse3DecodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    if (suitsShortEntries(plan, input)) {
        shortEntriesDecodeInto(plan, input, out);
        return;
    }
    const RowLookup bytes = changedRowsOf(plan);
    const SpecialSet specialSet = specialSetOf(plan);
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        // Short blocks hold special bytes too often to be worth splitting up.
        if (!plan.allOneByte && specialBits(specialSet, x) != 0) {
            out = copyEntries(plan, in + i, kBlock, out);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lookup(bytes, x));
        out += kBlock;
    }
    copyEntries(plan, in + i, n - i, out);
}

} // namespace

const Kernel kSsse3Kernel{"ssse3", ssse3DecodedSize, ssse3DecodeInto};

} // namespace vexlora::decode_paths

#endif
