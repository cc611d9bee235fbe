// The AVX2 kernel of the capitalisation, 32 bytes at a time; the last bytes go to the SSSE3
// kernel.

#include "core/tools/caps_x86.hpp"

#ifdef VEXLORA_X86_CAPS_KERNELS

#define VEXLORA_AVX2 __attribute__((target("avx2")))

namespace vexlora::caps_kernels {
namespace {

using namespace x86;

constexpr std::size_t kBlock = 32;

VEXLORA_AVX2 __m256i load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

VEXLORA_AVX2 __m256i broadcast16(const unsigned char* bytes) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

struct Lookups {
    __m256i byRow;
    __m256i byColumn;
    __m256i caseBit;
    __m256i irregular[4];
};

VEXLORA_AVX2 Lookups lookups() {
    Lookups l{broadcast16(kCaseLookups.byRow.data()),
              broadcast16(kCaseLookups.byColumn.data()),
              broadcast16(kCaseLookups.caseBit.data()),
              {}};
    for (std::size_t row = 0; row < 4; ++row)
        l.irregular[row] = broadcast16(kIrregularRows[row].data());
    return l;
}

VEXLORA_AVX2 __m256i classesOf(const Lookups& l, __m256i x) {
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i row = _mm256_and_si256(_mm256_srli_epi16(x, 4), lowNibbles);
    return _mm256_and_si256(_mm256_shuffle_epi8(l.byRow, row),
                            _mm256_shuffle_epi8(l.byColumn, _mm256_and_si256(x, lowNibbles)));
}

// What turns the irregular letters of x into their partners where their case is wrong:
// each row 8..B is looked up by the bytes' offset from its start, which the saturating add
// puts at 0x80 or above for the bytes of the other rows, and the shuffle turns into 0.
[[gnu::noinline]] VEXLORA_AVX2 __m256i irregularFlips(const Lookups& l, __m256i x,
                                                      __m256i selected) {
    __m256i pair = _mm256_setzero_si256();
    for (std::size_t row = 0; row < 4; ++row) {
        const __m256i start = _mm256_set1_epi8(static_cast<char>(0x80 + 16 * row));
        const __m256i index = _mm256_adds_epu8(_mm256_sub_epi8(x, start), _mm256_set1_epi8(0x70));
        pair = _mm256_or_si256(pair, _mm256_shuffle_epi8(l.irregular[row], index));
    }
    const __m256i capital = _mm256_cmpgt_epi8(_mm256_setzero_si256(), pair);
    return _mm256_and_si256(_mm256_and_si256(pair, _mm256_set1_epi8(0x7F)),
                            _mm256_xor_si256(capital, selected));
}

// The block with its letters raised where `selected` is 0xFF and lowered elsewhere.
VEXLORA_AVX2 __m256i recased(const Lookups& l, __m256i x, __m256i classes, __m256i selected) {
    const __m256i bit = _mm256_shuffle_epi8(l.caseBit, classes);
    const __m256i result =
        _mm256_or_si256(_mm256_andnot_si256(bit, x), _mm256_andnot_si256(selected, bit));
    const __m256i irregular =
        _mm256_cmpgt_epi8(classes, _mm256_set1_epi8(static_cast<char>(kFirstIrregular - 1)));
    if (_mm256_movemask_epi8(irregular) == 0) [[likely]]
        return result;
    return _mm256_xor_si256(result, irregularFlips(l, x, selected));
}

// 0xFF for each byte whose bit is set (bit i for byte i).
VEXLORA_AVX2 __m256i bytesOf(std::uint32_t bits) {
    const __m256i bit =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i spread =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

VEXLORA_AVX2 std::uint32_t bitsWhere(__m256i x, char byte) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(byte))));
}

VEXLORA_AVX2 std::size_t sentences(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups l = lookups();
    // Kept in a register: the state goes from block to block.
    bool pending = raise;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m256i x = load(in + i);
        const __m256i classes = classesOf(l, x);
        const auto stops = static_cast<std::uint32_t>(_mm256_movemask_epi8(classes));
        const std::uint64_t raises = sentenceRaises(bitsWhere(x, ' '), stops, pending);
        pending = (raises >> kBlock & 1) != 0;
        const __m256i selected = bytesOf(static_cast<std::uint32_t>(raises));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), recased(l, x, classes, selected));
    }
    raise = pending;
    return i + kSsse3Kernel.repair(CapsMode::Sentences, raise, text.substr(i), out + i);
}

// Recases the block x, each of whose bytes follows a space where `before` holds one there, drops
// its spaces and stores the rest at out; returns their end.
VEXLORA_AVX2 char* wordsBlock(const Lookups& l, __m256i x, __m256i before, char* out) {
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i result = recased(l, x, classesOf(l, x), _mm256_cmpeq_epi8(before, space));
    const auto spaces =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, space)));
    const __m128i low = _mm256_castsi256_si128(result);
    const __m128i high = _mm256_extracti128_si256(result, 1);
    out = storePacked(low, spaces & 0xFF, out);
    out = storePacked(_mm_srli_si128(low, 8), spaces >> 8 & 0xFF, out);
    out = storePacked(high, spaces >> 16 & 0xFF, out);
    return storePacked(_mm_srli_si128(high, 8), spaces >> 24, out);
}

// The output never runs ahead of the input, so out may be the input itself. Each block and
// the bytes one before it are loaded before the block before is stored: loads right behind
// such stores measured slow, and the last store may reach the last byte of that block.
VEXLORA_AVX2 std::size_t words(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lookups l = lookups();
    char* const start = out;
    std::size_t i = 0;
    if (n >= kBlock) {
        __m256i x = load(in);
        // Before the first byte: a space where the state raises it.
        const __m256i state = _mm256_setr_epi64x(0, 0, 0, raise ? std::int64_t{' '} << 56 : 0);
        __m256i before = _mm256_alignr_epi8(x, _mm256_permute2x128_si256(state, x, 0x21), 15);
        for (;;) {
            const bool more = i + 2 * kBlock <= n;
            const __m256i nextX = more ? load(in + i + kBlock) : x;
            const __m256i nextBefore = more ? load(in + i + kBlock - 1) : before;
            out = wordsBlock(l, x, before, out);
            i += kBlock;
            if (!more)
                break;
            x = nextX;
            before = nextBefore;
        }
        raise = static_cast<std::uint32_t>(
                    _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(' ')))) >>
                    31 !=
                0;
    }
    return static_cast<std::size_t>(out - start) +
           kSsse3Kernel.repair(CapsMode::Words, raise, text.substr(i), out);
}

VEXLORA_AVX2 std::size_t repair(CapsMode mode, bool& raise, std::string_view text, char* out) {
    return mode == CapsMode::Sentences ? sentences(raise, text, out) : words(raise, text, out);
}

} // namespace

const Kernel kAvx2Kernel{"avx2", repair};

} // namespace vexlora::caps_kernels

#endif
