#include "caps_kernels.hpp"

#include "ansi.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#ifdef VEXLORA_X86_CAPS_KERNELS
#include <immintrin.h>
#endif

namespace vexlora::caps_kernels {
namespace {

std::size_t scalarRepair(CapsMode mode, bool& raise, std::string_view lowered, char* out) {
    char* const start = out;
    for (const char raw : lowered) {
        auto c = static_cast<unsigned char>(raw);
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

// How far below each small letter of 0x80..0xBF its capital lies (0 for the other bytes),
// one row of 16 bytes per high nibble 8..B.
const std::array<std::array<unsigned char, 16>, 4> kOtherCapitalDistance = [] {
    std::array<std::array<unsigned char, 16>, 4> rows{};
    for (int b = 0x80; b < 0xC0; ++b) {
        const int capital = toUpperAnsi(static_cast<unsigned char>(b));
        rows[(b - 0x80) >> 4][b & 15] = static_cast<unsigned char>(b - capital);
    }
    return rows;
}();

// Raises the bytes of a lower-cased block where `selected` is 0xFF: Latin and the main
// Cyrillic letters have their capital 32 below, the code page's other pairs lie in
// 0x80..0xBF and are looked up by row when a raised byte is there.
VEXLORA_SSSE3 __m128i raised(__m128i x, __m128i selected) {
    const __m128i small = _mm_or_si128(inRange(x, 'a', 26), inRange(x, 0xE0, 32));
    __m128i distance = _mm_and_si128(small, _mm_set1_epi8(0x20));
    if (_mm_movemask_epi8(_mm_and_si128(inRange(x, 0x80, 64), selected)) != 0) {
        // Taking a row's start leaves its bytes below 16; the saturating add puts every
        // other byte at 0x80 or above, which the shuffle turns into 0.
        for (std::size_t row = 0; row < kOtherCapitalDistance.size(); ++row) {
            const __m128i index =
                _mm_adds_epu8(_mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 + 16 * row))),
                              _mm_set1_epi8(0x70));
            const __m128i distances = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(kOtherCapitalDistance[row].data()));
            distance = _mm_or_si128(distance, _mm_shuffle_epi8(distances, index));
        }
    }
    return _mm_sub_epi8(x, _mm_and_si128(distance, selected));
}

// The position of the first full stop or "!" at or after `from`, or n.
VEXLORA_SSSE3 std::size_t nextStop(const unsigned char* text, std::size_t from, std::size_t n) {
    std::size_t i = from;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(text + i);
        const unsigned stops = bitsWhere(x, '.') | bitsWhere(x, '!');
        if (stops != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(stops));
    }
    for (; i < n; ++i)
        if (text[i] == '.' || text[i] == '!')
            return i;
    return n;
}

// Sentences in place: the text only changes at the first byte that is not a space after
// each stop, so the stops are searched 16 bytes at a time and those bytes raised alone.
VEXLORA_SSSE3 std::size_t ssse3Sentences(bool& raise, std::string_view lowered, char* out) {
    const std::size_t n = lowered.size();
    if (out != lowered.data())
        std::memcpy(out, lowered.data(), n);
    auto* text = reinterpret_cast<unsigned char*>(out);
    std::size_t i = 0;
    for (;;) {
        if (raise) {
            while (i < n && text[i] == ' ')
                ++i;
            if (i == n)
                break;
            text[i] = toUpperAnsi(text[i]);
            raise = false;
        }
        i = nextStop(text, i, n);
        if (i == n)
            break;
        raise = true;
        ++i;
    }
    return n;
}

// Words: the spaces dropped and the byte after each run raised, 16 bytes at a time. The
// output never runs ahead of the input, so out may be the input itself.
VEXLORA_SSSE3 std::size_t ssse3Words(bool& raise, std::string_view lowered, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(lowered.data());
    const std::size_t n = lowered.size();
    char* const start = out;
    // The spaces of the block before, shifted in to mark the bytes that follow a space;
    // its last byte carries the state from block to block.
    __m128i spacesBefore =
        _mm_set_epi8(raise ? -1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i x = load(in + i);
        const __m128i isSpace = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
        const __m128i afterSpace = _mm_alignr_epi8(isSpace, spacesBefore, 15);
        spacesBefore = isSpace;
        const __m128i result = raised(x, _mm_andnot_si128(isSpace, afterSpace));
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
        // Each half of the block without its spaces: 8 bytes stored, the kept ones counted.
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
           scalarRepair(CapsMode::Words, raise, lowered.substr(i), out);
}

VEXLORA_SSSE3 std::size_t ssse3Repair(CapsMode mode, bool& raise, std::string_view lowered,
                                      char* out) {
    return mode == CapsMode::Sentences ? ssse3Sentences(raise, lowered, out)
                                       : ssse3Words(raise, lowered, out);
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
