#include "core/ansi/ansi.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {
namespace {

// Upper-case partner of a code point inside the ranges the code page uses.
constexpr char32_t unicodeUpper(char32_t u) {
    if (u >= U'a' && u <= U'z')
        return u - 0x20;
    if (u >= 0x0430 && u <= 0x044F)
        return u - 0x20;
    if (u >= 0x0450 && u <= 0x045F)
        return u - 0x50;
    if (u == 0x0491)
        return 0x0490;
    return u;
}

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Derived from the code page table: a pair exists where both of its code
// points are in Windows-1251.
constexpr CaseTables kCase = [] {
    CaseTables t{};
    for (int b = 0; b < 256; ++b) {
        t.upper[b] = static_cast<unsigned char>(b);
        t.lower[b] = static_cast<unsigned char>(b);
    }
    for (int small = 0; small < 256; ++small) {
        const char32_t up = unicodeUpper(kCp1251ToUnicode[small]);
        if (up == kCp1251ToUnicode[small])
            continue;
        for (int capital = 0; capital < 256; ++capital) {
            if (kCp1251ToUnicode[capital] == up) {
                t.upper[small] = static_cast<unsigned char>(capital);
                t.lower[capital] = static_cast<unsigned char>(small);
            }
        }
    }
    return t;
}();

struct ReverseEntry {
    char16_t unicode;
    unsigned char byte;
};

// Code points 0x80 and above, sorted, for the reverse lookup.
const std::array<ReverseEntry, 128> kReverse = [] {
    std::array<ReverseEntry, 128> r{};
    for (int b = 0x80; b < 0x100; ++b)
        r[b - 0x80] = {kCp1251ToUnicode[b], static_cast<unsigned char>(b)};
    std::sort(r.begin(), r.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
    return r;
}();

int digitValue(unsigned char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    return v < base ? v : -1;
}

// Each byte's UTF-8 form in the low three bytes, its length in the top byte, so that
// one load and one four-byte store write any of them.
constexpr std::array<std::uint32_t, 256> kUtf8Of = [] {
    std::array<std::uint32_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char32_t u = kCp1251ToUnicode[b];
        if (u < 0x80)
            table[b] = u | 1u << 24;
        else if (u < 0x800)
            table[b] = (0xC0 | u >> 6) | (0x80 | (u & 0x3F)) << 8 | 2u << 24;
        else
            table[b] = (0xE0 | u >> 12) | (0x80 | (u >> 6 & 0x3F)) << 8 |
                       (0x80 | (u & 0x3F)) << 16 | 3u << 24;
    }
    return table;
}();

constexpr std::uint64_t kHighBits = 0x8080808080808080;

[[nodiscard]] std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The code page's Cyrillic block, the bulk of any text, without a search.
constexpr char32_t kCyrillicFirst = 0x0400;
constexpr char32_t kCyrillicEnd = 0x04A0;
const std::array<short, kCyrillicEnd - kCyrillicFirst> kCyrillicByte = [] {
    std::array<short, kCyrillicEnd - kCyrillicFirst> table{};
    table.fill(-1);
    for (int b = 0x80; b < 0x100; ++b) {
        const char32_t u = kCp1251ToUnicode[b];
        if (u >= kCyrillicFirst && u < kCyrillicEnd)
            table[u - kCyrillicFirst] = static_cast<short>(b);
    }
    return table;
}();

} // namespace

int unicodeToCp1251(char32_t codePoint) {
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    if (codePoint >= kCyrillicFirst && codePoint < kCyrillicEnd)
        return kCyrillicByte[codePoint - kCyrillicFirst];
    const auto it = std::lower_bound(
        kReverse.begin(), kReverse.end(), codePoint,
        [](const ReverseEntry& e, char32_t u) { return static_cast<char32_t>(e.unicode) < u; });
    if (it != kReverse.end() && it->unicode == codePoint)
        return it->byte;
    return -1;
}

namespace {

// The Windows-1251 byte of each code point of two UTF-8 bytes (0x80..0x7FF), "?" where
// the code page lacks it.
const std::array<char, 0x800> kTwoByteChar = [] {
    std::array<char, 0x800> table{};
    for (char32_t u = 0x80; u < 0x800; ++u) {
        const int byte = unicodeToCp1251(u);
        table[u] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return table;
}();

[[nodiscard]] bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

unsigned char toUpperAnsi(unsigned char byte) {
    return kCase.upper[byte];
}
unsigned char toLowerAnsi(unsigned char byte) {
    return kCase.lower[byte];
}

AnsiText lowerCased(std::string_view text) {
    AnsiText out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](char c) {
        return static_cast<char>(toLowerAnsi(static_cast<unsigned char>(c)));
    });
    return out;
}

std::int32_t parseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == '%')) {
        base = text[i] == '$' ? 16 : 2;
        ++i;
    }
    // Unsigned arithmetic gives the two's-complement wrap-around without overflow.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(static_cast<unsigned char>(text[i]), base);
        if (d < 0)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    if (negative)
        value = ~value + 1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string cp1251ToUtf8(std::string_view text) {
    std::string out;
    appendCp1251AsUtf8(text, out);
    return out;
}

AnsiText utf8ToCp1251(std::string_view text) {
    AnsiText out;
    appendUtf8AsCp1251(text, true, out);
    return out;
}

void appendCp1251AsUtf8(std::string_view text, std::string& out) {
    // Sized first, so that the writing needs no check; eight bytes without a high bit
    // are ASCII and stay as they are.
    std::size_t total = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if ((load8(text.data() + i) & kHighBits) == 0) {
            total += 8;
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k)
            total += kUtf8Of[static_cast<unsigned char>(text[k])] >> 24;
    }
    for (; i < text.size(); ++i)
        total += kUtf8Of[static_cast<unsigned char>(text[i])] >> 24;

    const std::size_t at = out.size();
    // Room for the four-byte store of a last character of one byte.
    out.resize(at + total + 3);
    char* dst = out.data() + at;
    const auto put = [&dst](char c) {
        const std::uint32_t sequence = kUtf8Of[static_cast<unsigned char>(c)];
        std::memcpy(dst, &sequence, 4);
        dst += sequence >> 24;
    };
    i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if ((load8(text.data() + i) & kHighBits) == 0) {
            std::memcpy(dst, text.data() + i, 8);
            dst += 8;
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k)
            put(text[k]);
    }
    for (; i < text.size(); ++i)
        put(text[i]);
    out.resize(at + total);
}

namespace {

// The byte Windows-1251 leaves undefined, which carried characters stand on.
constexpr int kCarrier = 0x98;

// The decoding loop of both targets: `byteOf(codePoint, length)` gives the byte of a
// well-formed character of `length` UTF-8 bytes, or -1 when the target lacks it, which
// becomes `lacking`.
template <class ByteOf>
std::size_t appendUtf8AsBytes(std::string_view utf8, bool final, std::string& out,
                              std::size_t& lost, char lacking, ByteOf byteOf) {
    const std::size_t at = out.size();
    out.resize(at + utf8.size());
    char* dst = out.data() + at;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && (load8(utf8.data() + i) & kHighBits) == 0) {
            std::memcpy(dst, in + i, 8);
            dst += 8;
            i += 8;
            continue;
        }
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            *dst++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t u = 0;
        if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            u = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            u = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            u = lead & 0x07;
        }
        if (length > 0 && i + length > n && !final)
            break;
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = isContinuation(in[i + k]);
            u = (u << 6) | (in[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && u >= kMinimum[length] && u <= 0x10FFFF && !(u >= 0xD800 && u < 0xE000);
        const int byte = valid ? byteOf(u, length) : -1;
        lost += byte < 0;
        *dst++ = byte < 0 ? lacking : static_cast<char>(byte);
        i += valid ? length : 1;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return i;
}

} // namespace

std::size_t appendUtf8AsCp1251(std::string_view utf8, bool final, AnsiText& out, std::size_t* lost,
                               std::deque<char32_t>* carried) {
    std::size_t unused = 0;
    std::size_t& lostCount = lost != nullptr ? *lost : unused;
    const auto byteOf = [](char32_t u, std::size_t length) {
        if (length != 2)
            return unicodeToCp1251(u);
        const char byte = kTwoByteChar[u];
        return byte == '?' ? -1 : static_cast<unsigned char>(byte);
    };
    // Apart, so that the plain conversion pays nothing for the carrying.
    if (carried == nullptr)
        return appendUtf8AsBytes(utf8, final, out, lostCount, '?', byteOf);
    return appendUtf8AsBytes(utf8, final, out, lostCount, '?', [&](char32_t u, std::size_t length) {
        const int byte = byteOf(u, length);
        if (byte >= 0 && byte != kCarrier)
            return byte;
        carried->push_back(u);
        return kCarrier;
    });
}

std::size_t appendUtf8AsPage(std::string_view utf8, bool final, const PageEncoder& page,
                             std::string& out, std::size_t* lost, char lacking) {
    std::size_t unused = 0;
    return appendUtf8AsBytes(utf8, final, out, lost != nullptr ? *lost : unused, lacking,
                             [&page](char32_t u, std::size_t) { return page.byteOf(u); });
}

} // namespace vexlora
