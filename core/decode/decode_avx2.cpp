// The AVX2 kernel: 32 input bytes at a time through a byte lookup built from
// shuffles of 16-byte rows; in blocks holding bytes whose entry is not one byte
// long, those bytes go through their slots and the runs between them are copied
// from the lookup, or, where every entry fits 4 bytes, each half block holding such
// bytes goes byte by byte through the entries' words.

#include "core/decode/decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#include <immintrin.h>

#define VEXLORA_AVX2 __attribute__((target("avx2")))

namespace vexlora::decode_paths {

namespace {

constexpr std::size_t kBlock = 32;

VEXLORA_AVX2 __m256i load(const unsigned char* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// A 256-byte table as 16 rows of 16 bytes, one per high nibble.
struct Rows {
    __m256i row[16];
};

VEXLORA_AVX2 __m256i broadcast16(const unsigned char* bytes) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

VEXLORA_AVX2 Rows rowsOf(const std::array<unsigned char, 256>& table) {
    Rows rows;
    for (std::size_t h = 0; h < 16; ++h)
        rows.row[h] = broadcast16(table.data() + 16 * h);
    return rows;
}

// Every byte through the table: each row is looked up by the low nibble, then
// blends halve the candidates by each bit of the high nibble, bit 7 first.
VEXLORA_AVX2 __m256i lookup(const Rows& rows, __m256i x) {
    const __m256i lowNibble = _mm256_and_si256(x, _mm256_set1_epi8(0x0F));
    __m256i picked[16];
    for (std::size_t h = 0; h < 16; ++h)
        picked[h] = _mm256_shuffle_epi8(rows.row[h], lowNibble);
    // blendv looks at bit 7 of each byte; doubling brings bits 6, 5 and 4 up to it.
    __m256i selector = x;
    for (std::size_t half = 8; half >= 1; half /= 2) {
        for (std::size_t k = 0; k < half; ++k)
            picked[k] = _mm256_blendv_epi8(picked[k], picked[k + half], selector);
        selector = _mm256_add_epi8(selector, selector);
    }
    return picked[0];
}

// The rows of 16 bytes (by high nibble) that a table changes, each looked up
// alone, the bytes of the other rows kept as they are: for the fixed and layout
// sets, which change a few rows, this is cheaper than the full lookup.
struct ChangedRows {
    __m256i keep;
    std::size_t count = 0;
    __m256i row[16];
    __m256i start[16];
};

constexpr std::size_t kFewChangedRows = 8;

VEXLORA_AVX2 ChangedRows changedRowsOf(const DecodePlan& plan) {
    ChangedRows rows;
    rows.keep = broadcast16(plan.unchangedRowMask.data());
    for (; rows.count < plan.changedRowCount; ++rows.count) {
        const std::size_t row = plan.changedRows[rows.count];
        rows.row[rows.count] = broadcast16(plan.byteOf.data() + 16 * row);
        rows.start[rows.count] = _mm256_set1_epi8(static_cast<char>(16 * row));
    }
    return rows;
}

// Bytes of a changed row come out of its shuffle: taking the row's start leaves
// them below 16, and the saturating add puts every other byte at 0x80 or above,
// which the shuffle turns into 0.
VEXLORA_AVX2 __m256i lookupChanged(const ChangedRows& rows, __m256i x) {
    const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
    __m256i result = _mm256_and_si256(x, _mm256_shuffle_epi8(rows.keep, highNibble));
    for (std::size_t k = 0; k < rows.count; ++k) {
        const __m256i index =
            _mm256_adds_epu8(_mm256_sub_epi8(x, rows.start[k]), _mm256_set1_epi8(0x70));
        result = _mm256_or_si256(result, _mm256_shuffle_epi8(rows.row[k], index));
    }
    return result;
}

struct SpecialSet {
    __m256i lowHalf;
    __m256i highHalf;
};

VEXLORA_AVX2 SpecialSet specialSetOf(const DecodePlan& plan) {
    return {broadcast16(plan.lowHalf.data()), broadcast16(plan.highHalf.data())};
}

// One bit per byte of x (bit i for byte i) that is in the plan's set of special bytes.
VEXLORA_AVX2 std::uint32_t specialBits(const SpecialSet& set, __m256i x) {
    const __m256i bitOfRow =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
    const __m256i lowIndex = _mm256_and_si256(x, _mm256_set1_epi8(static_cast<char>(0x8F)));
    const __m256i highIndex = _mm256_xor_si256(lowIndex, _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i row = _mm256_or_si256(_mm256_shuffle_epi8(set.lowHalf, lowIndex),
                                        _mm256_shuffle_epi8(set.highHalf, highIndex));
    const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
    const __m256i hits = _mm256_and_si256(row, _mm256_shuffle_epi8(bitOfRow, highNibble));
    const auto clear = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(hits, _mm256_setzero_si256())));
    return ~clear;
}

// For each start 0..16: the shuffle that moves the bytes of 16 from there to the front.
constexpr std::array<std::array<unsigned char, 16>, 17> kFromStart = [] {
    std::array<std::array<unsigned char, 16>, 17> orders{};
    for (std::size_t start = 0; start <= 16; ++start)
        for (std::size_t k = 0; k < 16; ++k)
            orders[start][k] = static_cast<unsigned char>(start + k < 16 ? start + k : 0x80);
    return orders;
}();

// Half a block with special bytes: the runs between them come from the half's one-byte
// lookup, moved to the front by a shuffle (a store and a load at another offset stall), each
// special byte through its slot.
VEXLORA_AVX2 char* copyHalfWithSpecials(const DecodePlan& plan, const unsigned char* in,
                                        __m128i mapped, std::uint32_t special, char* out) {
    std::size_t from = 0;
    for (; special != 0; special &= special - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctz(special));
        const __m128i order =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFromStart[from].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(mapped, order));
        out = copyEntry(plan, in[at], out + (at - from));
        from = at + 1;
    }
    const __m128i order =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFromStart[from].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(mapped, order));
    return out + (16 - from);
}

VEXLORA_AVX2 char* copyBlockWithSpecials(const DecodePlan& plan, const unsigned char* in,
                                         __m256i mapped, std::uint32_t special, char* out) {
    out = copyHalfWithSpecials(plan, in, _mm256_castsi256_si128(mapped), special & 0xFFFF, out);
    return copyHalfWithSpecials(plan, in + 16, _mm256_extracti128_si256(mapped, 1), special >> 16,
                                out);
}

// A block with special bytes of a table whose entries fit words: each half with special bytes
// has every byte through its word, which takes no branch per special byte (their count varies
// from half to half and the branch on it would often be mispredicted).
[[gnu::always_inline]] VEXLORA_AVX2 inline char*
copyBlockThroughWords(const DecodePlan& plan, const unsigned char* in, __m256i mapped,
                      std::uint32_t special, char* out) {
    const __m128i halves[2] = {_mm256_castsi256_si128(mapped), _mm256_extracti128_si256(mapped, 1)};
    for (std::size_t h = 0; h < 2; ++h) {
        if ((special >> (16 * h) & 0xFFFF) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), halves[h]);
            out += kBlock / 2;
        } else {
            out = copyWordEntries(plan, in + 16 * h, kBlock / 2, out);
        }
    }
    return out;
}

// The decoded size through the plan's length sets, whose bytes are counted in byte lanes and
// summed every kBlocksPerSum blocks.
constexpr std::size_t kBlocksPerSum = 255;

template <std::size_t Sets>
VEXLORA_AVX2 std::size_t countedSize(const LengthSets& sets, const unsigned char* in,
                                     std::size_t n) {
    SpecialSet members[Sets];
    for (std::size_t s = 0; s < Sets; ++s)
        members[s] = {broadcast16(sets.lowHalf[s].data()), broadcast16(sets.highHalf[s].data())};
    const __m256i bitOfRow =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    long extra = 0;
    std::size_t i = 0;
    while (i + kBlock <= n) {
        __m256i counts[Sets];
        for (std::size_t s = 0; s < Sets; ++s)
            counts[s] = _mm256_setzero_si256();
        for (std::size_t b = 0; b < kBlocksPerSum && i + kBlock <= n; ++b, i += kBlock) {
            const __m256i x = load(in + i);
            // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
            const __m256i lowIndex = _mm256_and_si256(x, _mm256_set1_epi8(static_cast<char>(0x8F)));
            const __m256i highIndex =
                _mm256_xor_si256(lowIndex, _mm256_set1_epi8(static_cast<char>(0x80)));
            const __m256i highNibble =
                _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
            const __m256i bit = _mm256_shuffle_epi8(bitOfRow, highNibble);
            for (std::size_t s = 0; s < Sets; ++s) {
                const __m256i row =
                    _mm256_or_si256(_mm256_shuffle_epi8(members[s].lowHalf, lowIndex),
                                    _mm256_shuffle_epi8(members[s].highHalf, highIndex));
                counts[s] =
                    _mm256_sub_epi8(counts[s], _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
            }
        }
        for (std::size_t s = 0; s < Sets; ++s) {
            alignas(32) std::uint64_t lanes[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes),
                               _mm256_sad_epu8(counts[s], _mm256_setzero_si256()));
            extra += sets.extra[s] * static_cast<long>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
        }
    }
    return static_cast<std::size_t>(static_cast<long>(i) + extra);
}

// One count per number of length sets, so that each one's loop unrolls.
constexpr BlockCounters kBlockCounters{countedSize<1>, countedSize<2>, countedSize<3>,
                                       countedSize<LengthSets::kMost>};

VEXLORA_AVX2 std::size_t avx2DecodedSize(const DecodePlan& plan, std::string_view input) {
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
    const Rows lengths = rowsOf(plan.lengthByte);
    const SpecialSet special = specialSetOf(plan);
    __m256i sums = _mm256_setzero_si256();
    std::size_t clean = 0;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m256i x = load(in + i);
        if (specialBits(special, x) != 0)
            sums =
                _mm256_add_epi64(sums, _mm256_sad_epu8(lookup(lengths, x), _mm256_setzero_si256()));
        else
            clean += kBlock;
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    return clean + lanes[0] + lanes[1] + lanes[2] + lanes[3] + sumLengths(plan, in + i, n - i);
}

// The blocks of the input, each through the lookup of the few rows the table changes or of
// all rows; those with special bytes through words where the entries fit them. Each choice is
// its own loop, so that the loop of words holds no call (the slots' copy of long entries),
// around which the lookups' rows would leave their registers.
template <bool FewChangedRows, bool ThroughWords>
VEXLORA_AVX2 void decodeBlocks(const DecodePlan& plan, const unsigned char* in, std::size_t n,
                               char* out) {
    const Rows bytes = rowsOf(plan.byteOf);
    const ChangedRows changed = changedRowsOf(plan);
    const SpecialSet specialSet = specialSetOf(plan);
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m256i x = load(in + i);
        const __m256i mapped = FewChangedRows ? lookupChanged(changed, x) : lookup(bytes, x);
        const std::uint32_t special = plan.allOneByte ? 0 : specialBits(specialSet, x);
        if (special != 0) {
            out = ThroughWords ? copyBlockThroughWords(plan, in + i, mapped, special, out)
                               : copyBlockWithSpecials(plan, in + i, mapped, special, out);
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), mapped);
        out += kBlock;
    }
    copyEntries(plan, in + i, n - i, out);
}

VEXLORA_AVX2 void avx2DecodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    const bool words = plan.entriesFitWords;
    if (plan.changedRowCount <= kFewChangedRows) {
        if (words)
            decodeBlocks<true, true>(plan, in, n, out);
        else
            decodeBlocks<true, false>(plan, in, n, out);
    } else if (words) {
        decodeBlocks<false, true>(plan, in, n, out);
    } else {
        decodeBlocks<false, false>(plan, in, n, out);
    }
}

} // namespace

const Kernel kAvx2Kernel{"avx2", avx2DecodedSize, avx2DecodeInto};

} // namespace vexlora::decode_paths

#endif
