/*
 * Converts text between Windows-1251 and UTF-8, maps case and reads numbers, with lookup tables
 * derived from kCp1251ToUnicode. Going to UTF-8, each byte indexes kUtf8Of. Coming back,
 * utf8ToCp1251 decodes and checks one sequence at a time and hands the code point to
 * unicodeToCp1251, which tries ASCII, then the direct Cyrillic table, then a binary search of
 * kReverse. The tables are built during initialisation and never change afterwards, so the
 * functions share no mutable state.
 */
#include "ansi.hpp"

#include <algorithm>

namespace vexlora {
namespace {

// Upper-case partner of a code point inside the ranges the code page uses.
constexpr char32_t unicodeUpper(char32_t u) {
    if (u >= U'a' && u <= U'z')
        return u - 0x20;
    if (u >= 0x0430 && u <= 0x044F)
        return u - 0x20;
    // This row lies 0x50 above its capitals, not 0x20: 0x0451 gives 0x0401.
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
        // Identity first, so that a byte for which no pair is found below maps to itself.
        t.upper[b] = static_cast<unsigned char>(b);
        t.lower[b] = static_cast<unsigned char>(b);
    }
    for (int small = 0; small < 256; ++small) {
        const char32_t up = unicodeUpper(kCp1251ToUnicode[small]);
        if (up == kCp1251ToUnicode[small])
            continue;
        // Finds the byte of the capital by its code point. Byte 0xE0 is U+0430, its capital U+0410
        // sits at 0xC0, so upper[0xE0] becomes 0xC0 and lower[0xC0] becomes 0xE0. If the page had
        // no such capital, both entries would stay as they were.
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
    // A digit too large for the base ends the number like any other character: "A" has the value
    // 10, which base 10 turns into -1.
    return v < base ? v : -1;
}

// Three bytes are enough because the code page table holds 16-bit code points. There is no
// terminator, so length must be used.
struct Utf8Sequence {
    char bytes[3];
    unsigned char length;
};

const std::array<Utf8Sequence, 256> kUtf8Of = [] {
    std::array<Utf8Sequence, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char32_t u = kCp1251ToUnicode[b];
        Utf8Sequence& s = table[b];
        if (u < 0x80) {
            s = {{static_cast<char>(u)}, 1};
        } else if (u < 0x800) {
            // U+0410 gives 0xD0 0x90: the top five bits go into the lead byte, the low six into
            // the continuation byte.
            s = {{static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))}, 2};
        } else {
            s = {{static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (u & 0x3F))},
                 3};
        }
    }
    return table;
}();

// The code page's Cyrillic block, the bulk of any text, without a search.
constexpr char32_t kCyrillicFirst = 0x0400;
constexpr char32_t kCyrillicEnd = 0x04A0;
const std::array<short, kCyrillicEnd - kCyrillicFirst> kCyrillicByte = [] {
    std::array<short, kCyrillicEnd - kCyrillicFirst> table{};
    // -1 marks code points the page lacks; a zero left here would read as byte 0.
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
    // The answer is final within this block, -1 included, since the table covers all of it.
    if (codePoint >= kCyrillicFirst && codePoint < kCyrillicEnd)
        return kCyrillicByte[codePoint - kCyrillicFirst];
    // Compared as char32_t, so a code point above 0xFFFF is not cut down to a false match; it runs
    // to the end and gives -1.
    const auto it = std::lower_bound(
        kReverse.begin(), kReverse.end(), codePoint,
        [](const ReverseEntry& e, char32_t u) { return static_cast<char32_t>(e.unicode) < u; });
    if (it != kReverse.end() && it->unicode == codePoint)
        return it->byte;
    return -1;
}

unsigned char toUpperAnsi(unsigned char byte) { return kCase.upper[byte]; }
unsigned char toLowerAnsi(unsigned char byte) { return kCase.lower[byte]; }

AnsiText lowerCased(std::string_view text) {
    AnsiText out(text.size(), '\0');
    // The cast to unsigned char keeps bytes from 0x80 up from becoming negative where char is
    // signed.
    std::transform(text.begin(), text.end(), out.begin(), [](char c) {
        return static_cast<char>(toLowerAnsi(static_cast<unsigned char>(c)));
    });
    return out;
}

// The sign comes before the base prefix: "-$1F" gives -31, but "$-5" stops at the minus and gives
// 0. Reading ends at the first character that is no digit, so "12ab" gives 12.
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
    // Keeps the low 32 bits, so "$FFFFFFFF" gives -1 and "4294967297" gives 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string cp1251ToUtf8(std::string_view text) {
    // The first pass finds the exact size, because the second writes through a raw pointer without
    // checks. Both must take lengths from the same table.
    std::size_t total = 0;
    for (const char c : text)
        total += kUtf8Of[static_cast<unsigned char>(c)].length;
    std::string out(total, '\0');
    char* dst = out.data();
    for (const char c : text) {
        const Utf8Sequence& sequence = kUtf8Of[static_cast<unsigned char>(c)];
        for (int k = 0; k < sequence.length; ++k)
            *dst++ = sequence.bytes[k];
    }
    return out;
}

AnsiText utf8ToCp1251(std::string_view text) {
    AnsiText out;
    // Enough for any input, as each output byte uses up at least one input byte.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t u = 0;
        // 0xC0 and 0xC1 could only start overlong forms. They, stray continuation bytes and leads
        // from 0xF5 up keep length 0, which marks them malformed.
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
        // Must come before the loop, which reads text[i + k] without a bounds check of its own.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            valid = (cont & 0xC0) == 0x80;
            u = (u << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && u >= kMinimum[length] && u <= 0x10FFFF && !(u >= 0xD800 && u < 0xE000);
        if (!valid) {
            out += '?';
            // Skips only the lead byte, so that a good character after a broken one is kept: 0xD0
            // 0x41 gives "?A".
            ++i;
            continue;
        }
        const int byte = unicodeToCp1251(u);
        // A well-formed character the page lacks gives a single "?" for its whole sequence.
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

} // namespace vexlora
