// The SSSE3 kernel of the capitalisation, 16 bytes at a time.

#include "core/tools/caps_x86.hpp"

#ifdef VEXLORA_X86_CAPS_KERNELS

#include <immintrin.h>

#define VEXLORA_SSSE3 __attribute__((target("ssse3")))

namespace vexlora::caps_kernels {
namespace {

using namespace x86;

constexpr std::size_t kBlock = 16;

VEXLORA_SSSE3 __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

struct Lookups {
    __m128i byRow;
    __m128i byColumn;
    __m128i caseBit;
    __m128i irregular[4];
};

VEXLORA_SSSE3 Lookups lookups() {
    Lookups l{load(kCaseLookups.byRow.data()),
              load(kCaseLookups.byColumn.data()),
              load(kCaseLookups.caseBit.data()),
              {}};
    for (std::size_t row = 0; row < 4; ++row)
        l.irregular[row] = load(kIrregularRows[row].data());
    return l;
}

VEXLORA_SSSE3 __m128i classesOf(const Lookups& l, __m128i x) {
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    const __m128i row = _mm_and_si128(_mm_srli_epi16(x, 4), lowNibbles);
    return _mm_and_si128(_mm_shuffle_epi8(l.byRow, row),
                         _mm_shuffle_epi8(l.byColumn, _mm_and_si128(x, lowNibbles)));
}

// What turns the irregular letters of x into their partners where their case is wrong:
// each row 8..B is looked up by the bytes' offset from its start, which the saturating add
// puts at 0x80 or above for the bytes of the other rows, and the shuffle turns into 0.
[[gnu::noinline]] VEXLORA_SSSE3 __m128i irregularFlips(const Lookups& l, __m128i x,
                                                       __m128i selected) {
    __m128i pair = _mm_setzero_si128();
    for (std::size_t row = 0; row < 4; ++row) {
        const __m128i start = _mm_set1_epi8(static_cast<char>(0x80 + 16 * row));
        const __m128i index = _mm_adds_epu8(_mm_sub_epi8(x, start), _mm_set1_epi8(0x70));
        pair = _mm_or_si128(pair, _mm_shuffle_epi8(l.irregular[row], index));
    }
    const __m128i capital = _mm_cmpgt_epi8(_mm_setzero_si128(), pair);
    return _mm_and_si128(_mm_and_si128(pair, _mm_set1_epi8(0x7F)),
                         _mm_xor_si128(capital, selected));
}

// The block with its letters raised where `selected` is 0xFF and lowered elsewhere.
VEXLORA_SSSE3 __m128i recased(const Lookups& l, __m128i x, __m128i classes, __m128i selected) {
    const __m128i bit = _mm_shuffle_epi8(l.caseBit, classes);
    const __m128i result = _mm_or_si128(_mm_andnot_si128(bit, x), _mm_andnot_si128(selected, bit));
    const __m128i irregular =
        _mm_cmpgt_epi8(classes, _mm_set1_epi8(static_cast<char>(kFirstIrregular - 1)));
    if (_mm_movemask_epi8(irregular) == 0) [[likely]]
        return result;
    return _mm_xor_si128(result, irregularFlips(l, x, selected));
}

// 0xFF for each byte whose bit is set (bit i for byte i).
VEXLORA_SSSE3 __m128i bytesOf(unsigned bits) {
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread =
        _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                         _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

VEXLORA_SSSE3 unsigned bitsWhere(__m128i x, char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(byte))));
}

VEXLORA_SSSE3 std::size_t sentences(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups l = lookups();
    // Kept in a register: the state goes from block to block.
    bool pending = raise;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        const __m128i classes = classesOf(l, x);
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(classes));
        const std::uint64_t raises = sentenceRaises(bitsWhere(x, ' '), stops, pending);
        pending = (raises >> kBlock & 1) != 0;
        const __m128i selected = bytesOf(static_cast<unsigned>(raises & 0xFFFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), recased(l, x, classes, selected));
    }
    raise = pending;
    return i + kScalarKernel.repair(CapsMode::Sentences, raise, text.substr(i), out + i);
}

// The output never runs ahead of the input, so out may be the input itself. Each block is
// loaded before the block before is stored: loads right behind such stores measured slow.
VEXLORA_SSSE3 std::size_t words(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups l = lookups();
    char* const start = out;
    // The spaces of the block before, shifted in to mark the bytes that follow a space;
    // its last byte carries the state from block to block.
    __m128i spacesBefore =
        _mm_set_epi8(raise ? -1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::size_t i = 0;
    if (n >= kBlock) {
        __m128i x = load(in);
        for (;;) {
            const bool more = i + 2 * kBlock <= n;
            const __m128i next = more ? load(in + i + kBlock) : x;
            const __m128i isSpace = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
            const __m128i afterSpace = _mm_alignr_epi8(isSpace, spacesBefore, 15);
            spacesBefore = isSpace;
            const __m128i result = recased(l, x, classesOf(l, x), afterSpace);
            const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
            out = storePacked(result, spaces & 0xFF, out);
            out = storePacked(_mm_srli_si128(result, 8), spaces >> 8, out);
            i += kBlock;
            if (!more)
                break;
            x = next;
        }
        raise = _mm_movemask_epi8(spacesBefore) >> 15 != 0;
    }
    return static_cast<std::size_t>(out - start) +
           kScalarKernel.repair(CapsMode::Words, raise, text.substr(i), out);
}

VEXLORA_SSSE3 std::size_t repair(CapsMode mode, bool& raise, std::string_view text, char* out) {
    return mode == CapsMode::Sentences ? sentences(raise, text, out) : words(raise, text, out);
}

} // namespace

const Kernel kSsse3Kernel{"ssse3", repair};

} // namespace vexlora::caps_kernels

#endif
