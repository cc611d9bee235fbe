#pragma once
// The vector kernel of the capitalisation, written once over the operations of
// core/simd/vectors.hpp and built for each instruction set in a file of its own, which names
// it in VEXLORA_VECTOR_TARGET before including this. The case of every byte comes from the
// lookups of caps_tables.hpp; the bytes after the last whole block go to a narrower kernel.

#include "core/simd/target_region.hpp"
#include "core/simd/vectors.hpp"
#include "core/tools/caps_kernels.hpp"
#include "core/tools/caps_tables.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#ifndef VEXLORA_VECTOR_TARGET
#error "name the instruction set to build the kernel for in VEXLORA_VECTOR_TARGET"
#endif

VEXLORA_TARGET_BEGIN(VEXLORA_VECTOR_TARGET)

namespace vexlora::caps_kernels {
namespace {

template <typename V> struct Lookups {
    typename V::Vector byRow;
    typename V::Vector byColumn;
    typename V::Vector caseBit;
    typename V::Vector irregular[4];
};

template <typename V> Lookups<V> lookups() {
    Lookups<V> l{V::broadcast16(kCaseLookups.byRow.data()),
                 V::broadcast16(kCaseLookups.byColumn.data()),
                 V::broadcast16(kCaseLookups.caseBit.data()),
                 {}};
    for (std::size_t row = 0; row < 4; ++row)
        l.irregular[row] = V::broadcast16(kIrregularRows[row].data());
    return l;
}

template <typename V> typename V::Vector classesOf(const Lookups<V>& l, typename V::Vector x) {
    return V::bitAnd(V::shuffle(l.byRow, V::highNibbles(x)),
                     V::shuffle(l.byColumn, V::bitAnd(x, V::splat(0x0F))));
}

// What turns the irregular letters of x into their partners where their case is wrong:
// each row 8..B is looked up by the bytes' offset from its start, which the saturating add
// puts at 0x80 or above for the bytes of the other rows, and the shuffle turns into 0.
template <typename V>
[[gnu::noinline]] typename V::Vector irregularFlips(const Lookups<V>& l, typename V::Vector x,
                                                    typename V::Vector selected) {
    typename V::Vector pair = V::zero();
    for (std::size_t row = 0; row < 4; ++row) {
        const auto start = V::splat(static_cast<char>(0x80 + 16 * row));
        const auto index = V::addSaturated(V::subtract(x, start), V::splat(0x70));
        pair = V::bitOr(pair, V::shuffle(l.irregular[row], index));
    }
    const auto capital = V::greater(V::zero(), pair);
    return V::bitAnd(V::bitAnd(pair, V::splat(0x7F)), V::bitXor(capital, selected));
}

// The block with its letters raised where `selected` is 0xFF and lowered elsewhere.
template <typename V>
typename V::Vector recased(const Lookups<V>& l, typename V::Vector x, typename V::Vector classes,
                           typename V::Vector selected) {
    const auto bit = V::shuffle(l.caseBit, classes);
    const auto result = V::bitOr(V::andNot(bit, x), V::andNot(selected, bit));
    const auto irregular = V::greater(classes, V::splat(static_cast<char>(kFirstIrregular - 1)));
    if (V::mask(irregular) == 0) [[likely]]
        return result;
    return V::bitXor(result, irregularFlips(l, x, selected));
}

template <typename V> std::uint32_t bitsWhere(typename V::Vector x, char byte) {
    return V::mask(V::equal(x, V::splat(byte)));
}

template <typename V, const Kernel& Tail>
std::size_t sentences(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups<V> l = lookups<V>();
    // Kept in a register: the state goes from block to block.
    bool pending = raise;
    std::size_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        const auto x = V::load(in + i);
        const auto classes = classesOf(l, x);
        const std::uint64_t raises =
            sentenceRaises(bitsWhere<V>(x, ' '), V::mask(classes), pending);
        pending = (raises >> V::kBytes & 1) != 0;
        const auto selected = V::fromBits(static_cast<std::uint32_t>(raises & V::kAllBytes));
        V::store(out + i, recased(l, x, classes, selected));
    }
    raise = pending;
    return i + Tail.repair(CapsMode::Sentences, raise, text.substr(i), out + i);
}

// Stores the 8 low bytes of x without those whose bit is set in `spaces` at out, and
// returns the end of the kept ones.
char* storePacked(__m128i x, unsigned spaces, char* out) {
    const __m128i order =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.order[spaces].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(x, order));
    return out + kPack.kept[spaces];
}

// Recases the block x, each of whose bytes follows a space where `before` holds one there,
// drops its spaces and stores the rest at out; returns their end.
template <typename V>
char* wordsBlock(const Lookups<V>& l, typename V::Vector x, typename V::Vector before, char* out) {
    const auto space = V::splat(' ');
    const auto result = recased(l, x, classesOf(l, x), V::equal(before, space));
    const std::uint32_t spaces = V::mask(V::equal(x, space));
    for (std::size_t h = 0; h < V::kBytes / 16; ++h) {
        const __m128i lane = V::lane(result, h);
        out = storePacked(lane, spaces >> (16 * h) & 0xFF, out);
        out = storePacked(_mm_srli_si128(lane, 8), spaces >> (16 * h + 8) & 0xFF, out);
    }
    return out;
}

// The output never runs ahead of the input, so out may be the input itself. Each block and
// the bytes one before it are loaded before the block before is stored: loads right behind
// such stores measured slow, and the last store may reach the last byte of that block.
template <typename V, const Kernel& Tail>
std::size_t words(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups<V> l = lookups<V>();
    char* const start = out;
    std::size_t i = 0;
    if (n >= V::kBytes) {
        auto x = V::load(in);
        // Before the first byte: a space where the state raises it.
        auto before = V::precededBy(x, raise ? ' ' : '\0');
        for (;;) {
            const bool more = i + 2 * V::kBytes <= n;
            const auto nextX = more ? V::load(in + i + V::kBytes) : x;
            const auto nextBefore = more ? V::load(in + i + V::kBytes - 1) : before;
            out = wordsBlock(l, x, before, out);
            i += V::kBytes;
            if (!more)
                break;
            x = nextX;
            before = nextBefore;
        }
        raise = (bitsWhere<V>(x, ' ') >> (V::kBytes - 1) & 1) != 0;
    }
    return static_cast<std::size_t>(out - start) +
           Tail.repair(CapsMode::Words, raise, text.substr(i), out);
}

template <typename V, const Kernel& Tail>
std::size_t repair(CapsMode mode, bool& raise, std::string_view text, char* out) {
    return mode == CapsMode::Sentences ? sentences<V, Tail>(raise, text, out)
                                       : words<V, Tail>(raise, text, out);
}

} // namespace
} // namespace vexlora::caps_kernels

VEXLORA_TARGET_END
