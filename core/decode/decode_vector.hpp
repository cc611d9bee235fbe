#pragma once
// The vector decoding kernel, written once over the operations of core/simd/vectors.hpp and
// built for each instruction set in a file of its own, which names it in VEXLORA_VECTOR_TARGET
// before including this: a block of the vector's width whose bytes all have one-byte entries
// goes through a byte lookup built from shuffles; in blocks holding bytes whose entry is not
// one byte long, each 16-byte lane with such bytes goes byte by byte through the entries'
// words where every entry fits 4 bytes, or else copies the runs between them from the lookup
// and each of them through its slot.

#include "core/decode/decode_paths.hpp"
#include "core/simd/target_region.hpp"
#include "core/simd/vectors.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#ifndef VEXLORA_VECTOR_TARGET
#error "name the instruction set to build the kernel for in VEXLORA_VECTOR_TARGET"
#endif

VEXLORA_TARGET_BEGIN(VEXLORA_VECTOR_TARGET)

namespace vexlora::decode_paths {
namespace {

// Tables that change at most this many rows of 16 bytes look each of them up alone, where a
// blend of all 16 rows is at hand.
constexpr std::size_t kFewChangedRows = 8;

// A 256-byte table as the rows of 16 bytes (by high nibble) to look up; the bytes of the
// other rows are kept as they are.
template <typename V> struct RowLookup {
    typename V::Vector keep;
    std::size_t count = 0;
    typename V::Vector row[16];
    typename V::Vector start[16];
};

template <typename V>
void addRow(RowLookup<V>& lookup, const unsigned char* table, std::size_t row) {
    lookup.row[lookup.count] = V::broadcast16(table + 16 * row);
    lookup.start[lookup.count] = V::splat(static_cast<char>(16 * row));
    ++lookup.count;
}

// The rows the plan's byte lookup changes: the fixed and layout sets change only a few.
template <typename V> RowLookup<V> changedRowsOf(const DecodePlan& plan) {
    RowLookup<V> lookup;
    lookup.keep = V::broadcast16(plan.unchangedRowMask.data());
    for (std::size_t k = 0; k < plan.changedRowCount; ++k)
        addRow(lookup, plan.byteOf.data(), plan.changedRows[k]);
    return lookup;
}

template <typename V> RowLookup<V> allRowsOf(const std::array<unsigned char, 256>& table) {
    RowLookup<V> lookup;
    lookup.keep = V::zero();
    for (std::size_t row = 0; row < 16; ++row)
        addRow(lookup, table.data(), row);
    return lookup;
}

// Bytes of a looked-up row come out of its shuffle: taking the row's start leaves them below
// 16, and the saturating add puts every other byte at 0x80 or above, which the shuffle turns
// into 0.
template <typename V> typename V::Vector lookup(const RowLookup<V>& rows, typename V::Vector x) {
    typename V::Vector result = V::bitAnd(x, V::shuffle(rows.keep, V::highNibbles(x)));
    for (std::size_t k = 0; k < rows.count; ++k) {
        const auto index = V::addSaturated(V::subtract(x, rows.start[k]), V::splat(0x70));
        result = V::bitOr(result, V::shuffle(rows.row[k], index));
    }
    return result;
}

// All 16 rows of a 256-byte table, for a lookup by blends.
template <typename V> struct BlendedRows { typename V::Vector row[16]; };

template <typename V> BlendedRows<V> blendedRowsOf(const std::array<unsigned char, 256>& table) {
    BlendedRows<V> rows;
    for (std::size_t h = 0; h < 16; ++h)
        rows.row[h] = V::broadcast16(table.data() + 16 * h);
    return rows;
}

// Every byte through the table: each row is looked up by the low nibble, then blends halve
// the candidates by each bit of the high nibble, bit 7 first.
template <typename V> typename V::Vector lookup(const BlendedRows<V>& rows, typename V::Vector x) {
    const auto lowNibble = V::bitAnd(x, V::splat(0x0F));
    typename V::Vector picked[16];
    for (std::size_t h = 0; h < 16; ++h)
        picked[h] = V::shuffle(rows.row[h], lowNibble);
    // The blend looks at bit 7 of each byte; doubling brings bits 6, 5 and 4 up to it.
    typename V::Vector selector = x;
    for (std::size_t half = 8; half >= 1; half /= 2) {
        for (std::size_t k = 0; k < half; ++k)
            picked[k] = V::blend(picked[k], picked[k + half], selector);
        selector = V::add(selector, selector);
    }
    return picked[0];
}

// A whole 256-byte table to look bytes up in: by blends where the instruction set has them,
// else row by row.
template <typename V> auto wholeLookupOf(const std::array<unsigned char, 256>& table) {
    if constexpr (V::kBlends)
        return blendedRowsOf<V>(table);
    else
        return allRowsOf<V>(table);
}

// A set of bytes laid out as DecodePlan::lowHalf and highHalf.
template <typename V> struct ByteSet {
    typename V::Vector lowHalf;
    typename V::Vector highHalf;
};

template <typename V>
ByteSet<V> byteSetOf(const std::array<unsigned char, 16>& lowHalf,
                     const std::array<unsigned char, 16>& highHalf) {
    return {V::broadcast16(lowHalf.data()), V::broadcast16(highHalf.data())};
}

constexpr std::array<unsigned char, 16> kBitOfRow{1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};

// The bit of each byte's row in the set's bytes for its low nibble.
template <typename V> typename V::Vector rowBits(typename V::Vector x) {
    return V::shuffle(V::broadcast16(kBitOfRow.data()), V::highNibbles(x));
}

// The set's bytes for each byte's low nibble, from the half the byte falls in.
template <typename V> typename V::Vector setRows(const ByteSet<V>& set, typename V::Vector x) {
    // Keeping bit 7 makes each shuffle give 0 for the bytes of the other half.
    const auto lowIndex = V::bitAnd(x, V::splat(static_cast<char>(0x8F)));
    const auto highIndex = V::bitXor(lowIndex, V::splat(static_cast<char>(0x80)));
    return V::bitOr(V::shuffle(set.lowHalf, lowIndex), V::shuffle(set.highHalf, highIndex));
}

// One bit per byte of x (bit i for byte i) that is in the set.
template <typename V> std::uint32_t bitsInSet(const ByteSet<V>& set, typename V::Vector x) {
    const auto hits = V::bitAnd(setRows(set, x), rowBits<V>(x));
    return ~V::mask(V::equal(hits, V::zero())) & V::kAllBytes;
}

// The decoded size through the plan's length sets, whose bytes are counted in byte lanes and
// summed every kBlocksPerSum blocks.
constexpr std::size_t kBlocksPerSum = 255;

template <typename V, std::size_t Sets>
std::size_t countedSize(const LengthSets& sets, const unsigned char* in, std::size_t n) {
    ByteSet<V> members[Sets];
    for (std::size_t s = 0; s < Sets; ++s)
        members[s] = byteSetOf<V>(sets.lowHalf[s], sets.highHalf[s]);
    long extra = 0;
    std::size_t i = 0;
    while (i + V::kBytes <= n) {
        typename V::Vector counts[Sets];
        for (std::size_t s = 0; s < Sets; ++s)
            counts[s] = V::zero();
        for (std::size_t b = 0; b < kBlocksPerSum && i + V::kBytes <= n; ++b, i += V::kBytes) {
            const auto x = V::load(in + i);
            const auto bit = rowBits<V>(x);
            for (std::size_t s = 0; s < Sets; ++s)
                counts[s] =
                    V::subtract(counts[s], V::equal(V::bitAnd(setRows(members[s], x), bit), bit));
        }
        for (std::size_t s = 0; s < Sets; ++s)
            extra += sets.extra[s] * static_cast<long>(V::sumLanes(V::sumBytes(counts[s])));
    }
    return static_cast<std::size_t>(static_cast<long>(i) + extra);
}

// One count per number of length sets, so that each one's loop unrolls.
template <typename V>
constexpr BlockCounters kBlockCounters{countedSize<V, 1>, countedSize<V, 2>, countedSize<V, 3>,
                                       countedSize<V, LengthSets::kMost>};

template <typename V> std::size_t decodedSize(const DecodePlan& plan, std::string_view input) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    if (plan.allOneByte)
        return n;
    if (plan.lengthSets.usable)
        return countedDecodedSize(plan, in, n, V::kBytes, kBlockCounters<V>);
    if (!plan.lengthsFitBytes)
        return sumLengths(plan, in, n);
    // The lengths of a block with special bytes are looked up as bytes and summed in groups
    // of eight into 64-bit lanes; other blocks count their own size.
    const auto lengths = wholeLookupOf<V>(plan.lengthByte);
    const ByteSet<V> special = byteSetOf<V>(plan.lowHalf, plan.highHalf);
    typename V::Vector sums = V::zero();
    std::size_t clean = 0;
    std::size_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        const auto x = V::load(in + i);
        if (bitsInSet(special, x) != 0)
            sums = V::add64(sums, V::sumBytes(lookup(lengths, x)));
        else
            clean += V::kBytes;
    }
    return clean + V::sumLanes(sums) + sumLengths(plan, in + i, n - i);
}

// For each start 0..16: the shuffle that moves the bytes of 16 from there to the front.
constexpr std::array<std::array<unsigned char, 16>, 17> kFromStart = [] {
    std::array<std::array<unsigned char, 16>, 17> orders{};
    for (std::size_t start = 0; start <= 16; ++start)
        for (std::size_t k = 0; k < 16; ++k)
            orders[start][k] = static_cast<unsigned char>(start + k < 16 ? start + k : 0x80);
    return orders;
}();

// A 16-byte lane with special bytes: the runs between them come from the lane's one-byte
// lookup, moved to the front by a shuffle (a store and a load at another offset stall), each
// special byte through its slot.
char* copyLaneWithSpecials(const DecodePlan& plan, const unsigned char* in, __m128i mapped,
                           std::uint32_t special, char* out) {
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

// A block with special bytes, lane by lane. Where the entries fit words, each lane with
// special bytes has every byte through its word, which takes no branch per special byte
// (their count varies from lane to lane and the branch on it would often be mispredicted).
template <typename V, bool ThroughWords>
[[gnu::always_inline]] inline char*
copyBlockWithSpecials(const DecodePlan& plan, const unsigned char* in, typename V::Vector mapped,
                      std::uint32_t special, char* out) {
    for (std::size_t h = 0; h < V::kBytes / 16; ++h) {
        const std::uint32_t inLane = special >> (16 * h) & 0xFFFF;
        if (!ThroughWords) {
            out = copyLaneWithSpecials(plan, in + 16 * h, V::lane(mapped, h), inLane, out);
        } else if (inLane == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), V::lane(mapped, h));
            out += 16;
        } else {
            out = copyWordEntries(plan, in + 16 * h, 16, out);
        }
    }
    return out;
}

// The blocks of the input, each through the lookup of the rows the table changes or of all
// rows. Each choice is its own loop, so that the loop of words holds no call (the slots' copy
// of long entries), around which the lookups' rows would leave their registers.
template <typename V, bool FewChangedRows> auto byteLookupOf(const DecodePlan& plan) {
    if constexpr (FewChangedRows)
        return changedRowsOf<V>(plan);
    else
        return wholeLookupOf<V>(plan.byteOf);
}

template <typename V, bool FewChangedRows, bool ThroughWords>
void decodeBlocks(const DecodePlan& plan, const unsigned char* in, std::size_t n, char* out) {
    const auto bytes = byteLookupOf<V, FewChangedRows>(plan);
    const ByteSet<V> specialSet = byteSetOf<V>(plan.lowHalf, plan.highHalf);
    std::size_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        const auto x = V::load(in + i);
        const auto mapped = lookup(bytes, x);
        const std::uint32_t special = plan.allOneByte ? 0 : bitsInSet(specialSet, x);
        if (special != 0) {
            out = copyBlockWithSpecials<V, ThroughWords>(plan, in + i, mapped, special, out);
            continue;
        }
        V::store(out, mapped);
        out += V::kBytes;
    }
    copyEntries(plan, in + i, n - i, out);
}

// `ExpandShortEntries` hands input dense in short entries to the shuffle expansion, where the
// table allows it: at 16 bytes it measured faster than the words.
template <typename V, bool ExpandShortEntries>
void decodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    if constexpr (ExpandShortEntries) {
        if (suitsShortEntries(plan, input)) {
            shortEntriesDecodeInto(plan, input, out);
            return;
        }
    }
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    const bool words = plan.entriesFitWords;
    if constexpr (V::kBlends) {
        if (plan.changedRowCount > kFewChangedRows) {
            if (words)
                decodeBlocks<V, false, true>(plan, in, n, out);
            else
                decodeBlocks<V, false, false>(plan, in, n, out);
            return;
        }
    }
    if (words)
        decodeBlocks<V, true, true>(plan, in, n, out);
    else
        decodeBlocks<V, true, false>(plan, in, n, out);
}

} // namespace
} // namespace vexlora::decode_paths

VEXLORA_TARGET_END
