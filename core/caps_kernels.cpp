#include "caps_kernels.hpp"

#include "ansi.hpp"

#include <array>
#include <cstdint>

#ifdef VEXLORA_X86_CAPS_KERNELS
#include <immintrin.h>
#endif

namespace vexlora::caps_kernels {
namespace {

std::size_t scalarRepair(CapsMode mode, bool& raise, std::string_view text, char* out) {
    char* const start = out;
    for (const char raw : text) {
        auto c = toLowerAnsi(static_cast<unsigned char>(raw));
        if (mode == CapsMode::Sentences) {
            if (raise && c != ' ') {
                c = toUpperAnsi(c);
                raise = false;
            }
            raise = raise || c == '.' || c == '!';
        } else {
            if (c == ' ') {
                raise = true;
                continue;
            }
            if (raise)
                c = toUpperAnsi(c);
            raise = false;
        }
        *out++ = static_cast<char>(c);
    }
    return static_cast<std::size_t>(out - start);
}

#ifdef VEXLORA_X86_CAPS_KERNELS

#define VEXLORA_SSSE3 __attribute__((target("ssse3")))

constexpr std::size_t kBlock = 16;

// For each set of spaces in 8 bytes (bit i for byte i): the shuffle that packs the other
// bytes to the front, and how many there are.
struct PackTable {
    std::array<std::array<unsigned char, 8>, 256> order{};
    std::array<unsigned char, 256> kept{};
};

constexpr PackTable kPack = [] {
    PackTable table{};
    for (unsigned spaces = 0; spaces < 256; ++spaces) {
        unsigned char kept = 0;
        for (unsigned char i = 0; i < 8; ++i)
            if ((spaces >> i & 1) == 0)
                table.order[spaces][kept++] = i;
        for (unsigned char i = kept; i < 8; ++i)
            table.order[spaces][i] = 0x80;
        table.kept[spaces] = kept;
    }
    return table;
}();

// Outside Latin and the main Cyrillic letters, whose partners are 32 apart, the code
// page's pairs lie in 0x80..0xBF: how far each byte there lies from its small letter and
// from its capital, one row of 16 bytes per high nibble 8..B.
struct OtherPairs {
    std::array<std::array<unsigned char, 16>, 4> toSmall{};
    std::array<std::array<unsigned char, 16>, 4> toCapital{};
};

const OtherPairs kOtherPairs = [] {
    OtherPairs pairs{};
    for (int b = 0x80; b < 0xC0; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        pairs.toSmall[(b - 0x80) >> 4][b & 15] = static_cast<unsigned char>(toLowerAnsi(byte) - b);
        pairs.toCapital[(b - 0x80) >> 4][b & 15] =
            static_cast<unsigned char>(b - toUpperAnsi(byte));
    }
    return pairs;
}();

VEXLORA_SSSE3 __m128i load(const unsigned char* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

VEXLORA_SSSE3 unsigned bitsWhere(__m128i x, char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(byte))));
}

// 0xFF for each byte of x in low .. low + count - 1: the difference compared as unsigned,
// by a signed compare after a shift by 128.
VEXLORA_SSSE3 __m128i inRange(__m128i x, unsigned char low, int count) {
    const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count - 128)),
                          _mm_xor_si128(offset, _mm_set1_epi8(static_cast<char>(0x80))));
}

// The distances of rows 8..B for the bytes of x there, 0 for the others. Taking a row's
// start leaves its bytes below 16; the saturating add puts every other byte at 0x80 or
// above, which the shuffle turns into 0.
VEXLORA_SSSE3 __m128i otherDistance(const std::array<std::array<unsigned char, 16>, 4>& rows,
                                    __m128i x) {
    __m128i distance = _mm_setzero_si128();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const __m128i index =
            _mm_adds_epu8(_mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 + 16 * row))),
                          _mm_set1_epi8(0x70));
        distance = _mm_or_si128(
            distance,
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[row].data())),
                             index));
    }
    return distance;
}

// 0xFF for the bytes of x in 0x80..0xBF, where the other pairs are; lower-casing keeps them
// there.
VEXLORA_SSSE3 __m128i inOtherPairs(__m128i x) {
    return inRange(x, 0x80, 64);
}

// The block lower-cased, `others` being inOtherPairs(x).
VEXLORA_SSSE3 __m128i lowered(__m128i x, __m128i others) {
    const __m128i capital = _mm_or_si128(inRange(x, 'A', 26), inRange(x, 0xC0, 32));
    __m128i distance = _mm_and_si128(capital, _mm_set1_epi8(0x20));
    if (_mm_movemask_epi8(others) != 0)
        distance = _mm_or_si128(distance, otherDistance(kOtherPairs.toSmall, x));
    return _mm_add_epi8(x, distance);
}

// A lower-cased block with its bytes raised where `selected` is 0xFF.
VEXLORA_SSSE3 __m128i raised(__m128i x, __m128i selected, __m128i others) {
    const __m128i small = _mm_or_si128(inRange(x, 'a', 26), inRange(x, 0xE0, 32));
    __m128i distance = _mm_and_si128(small, _mm_set1_epi8(0x20));
    if (_mm_movemask_epi8(_mm_and_si128(others, selected)) != 0)
        distance = _mm_or_si128(distance, otherDistance(kOtherPairs.toCapital, x));
    return _mm_sub_epi8(x, _mm_and_si128(distance, selected));
}

// 0xFF for each byte whose bit is set (bit i for byte i).
VEXLORA_SSSE3 __m128i bytesOf(unsigned bits) {
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread =
        _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                         _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

// The positions to raise: the first byte that is not a space at or after each start,
// a start being the byte after a full stop or "!" (or the first byte when `raise` is
// set). Carrying a start through a run of spaces is an addition: it ripples through
// the run's bits and lands on the byte after it. Bit 16 is the state for the next block.
unsigned sentenceRaises(unsigned spaces, unsigned stops, bool raise) {
    const unsigned starts = stops << 1 | static_cast<unsigned>(raise);
    return (starts & ~spaces) | ((spaces + (starts & spaces)) & ~spaces);
}

VEXLORA_SSSE3 std::size_t ssse3Sentences(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Kept in a register: the state goes from block to block.
    bool pending = raise;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i raw = load(in + i);
        const __m128i others = inOtherPairs(raw);
        const __m128i x = lowered(raw, others);
        const unsigned all =
            sentenceRaises(bitsWhere(x, ' '), bitsWhere(x, '.') | bitsWhere(x, '!'), pending);
        pending = (all >> 16) != 0;
        const unsigned raises = all & 0xFFFF;
        const __m128i result = raises == 0 ? x : raised(x, bytesOf(raises), others);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    raise = pending;
    return i + scalarRepair(CapsMode::Sentences, raise, text.substr(i), out + i);
}

// The output never runs ahead of the input, so out may be the input itself.
VEXLORA_SSSE3 std::size_t ssse3Words(bool& raise, std::string_view text, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char* const start = out;
    // The spaces of the block before, shifted in to mark the bytes that follow a space;
    // its last byte carries the state from block to block.
    __m128i spacesBefore =
        _mm_set_epi8(raise ? -1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i raw = load(in + i);
        const __m128i others = inOtherPairs(raw);
        const __m128i x = lowered(raw, others);
        const __m128i isSpace = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
        const __m128i afterSpace = _mm_alignr_epi8(isSpace, spacesBefore, 15);
        spacesBefore = isSpace;
        const __m128i result = raised(x, _mm_andnot_si128(isSpace, afterSpace), others);
        // Each half of the block without its spaces: 8 bytes stored, the kept ones counted.
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
        const unsigned low = spaces & 0xFF;
        const unsigned high = spaces >> 8;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(result, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                      kPack.order[low].data()))));
        out += kPack.kept[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_srli_si128(result, 8),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                              kPack.order[high].data()))));
        out += kPack.kept[high];
    }
    if (i > 0)
        raise = _mm_movemask_epi8(spacesBefore) >> 15 != 0;
    return static_cast<std::size_t>(out - start) +
           scalarRepair(CapsMode::Words, raise, text.substr(i), out);
}

VEXLORA_SSSE3 std::size_t ssse3Repair(CapsMode mode, bool& raise, std::string_view text,
                                      char* out) {
    return mode == CapsMode::Sentences ? ssse3Sentences(raise, text, out)
                                       : ssse3Words(raise, text, out);
}

#endif

} // namespace

const Kernel kScalarKernel{"scalar", scalarRepair};

#ifdef VEXLORA_X86_CAPS_KERNELS
const Kernel kSsse3Kernel{"ssse3", ssse3Repair};
#endif

std::vector<Kernel> availableKernels() {
    std::vector<Kernel> kernels{kScalarKernel};
#ifdef VEXLORA_X86_CAPS_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        kernels.push_back(kSsse3Kernel);
#endif
    return kernels;
}

const Kernel& bestKernel() {
    static const Kernel best = availableKernels().back();
    return best;
}

} // namespace vexlora::caps_kernels
