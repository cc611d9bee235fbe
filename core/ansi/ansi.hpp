#pragma once
// Windows-1251 text: the code page table, its case mapping and the number reader.

#include "core/ansi/page_encoder.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vexlora {

// A byte string in Windows-1251. Positions and lengths are in bytes.
using AnsiText = std::string;

// Unicode code point of every Windows-1251 byte. 0x98 has no character in the
// code page and stands for U+0098 so that every byte survives a round trip.
inline constexpr std::array<char16_t, 256> kCp1251ToUnicode = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[b] = static_cast<char16_t>(b);
    constexpr char16_t high[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    };
    for (int b = 0x80; b < 0xC0; ++b)
        table[b] = high[b - 0x80];
    for (int b = 0xC0; b < 0x100; ++b)
        table[b] = static_cast<char16_t>(0x0410 + (b - 0xC0));
    return table;
}();

// The Windows-1251 byte of a code point, or -1 when the code page lacks it.
[[nodiscard]] int unicodeToCp1251(char32_t codePoint);

// Case mapping of the code page: Latin, Cyrillic and the other pairs of
// Windows-1251 (Ё/ё, Ђ/ђ, ...). Bytes without a partner map to themselves.
[[nodiscard]] unsigned char toUpperAnsi(unsigned char byte);
[[nodiscard]] unsigned char toLowerAnsi(unsigned char byte);
[[nodiscard]] AnsiText lowerCased(std::string_view text);

// Reads a number from the start of text: blanks (space, TAB), one optional sign
// directly followed by decimal digits, "$" hexadecimal or "%" binary digits.
// Wraps as a signed 64-bit value; the result is its low 32 bits. No digits: 0.
[[nodiscard]] std::int32_t parseNumber(std::string_view text);

// Conversions at the program's edges. Characters the code page lacks, and
// malformed UTF-8, become "?".
[[nodiscard]] std::string cp1251ToUtf8(std::string_view text);
[[nodiscard]] AnsiText utf8ToCp1251(std::string_view text);

// The same, appended to out, for text that arrives in pieces.
void appendCp1251AsUtf8(std::string_view text, std::string& out);
// Returns how many bytes of utf8 were converted: all of them when `final`, otherwise
// all but a last character whose bytes may go on past the end (at most 3 bytes, from
// a lead byte on), which converts the same once the rest of it is there. `lost`, when
// given, is increased by the number of "?" put for what the code page lacks.
// With `carried`, a character the code page lacks, and U+0098 itself, becomes 0x98
// instead, and the character goes to the end of `carried`: every 0x98 put has its
// character there, in order, and only malformed bytes become "?".
std::size_t appendUtf8AsCp1251(std::string_view utf8, bool final, AnsiText& out,
                               std::size_t* lost = nullptr,
                               std::deque<char32_t>* carried = nullptr);
// The same into the bytes of another single-byte code page, with `lacking` for what the
// page lacks.
std::size_t appendUtf8AsPage(std::string_view utf8, bool final, const PageEncoder& page,
                             std::string& out, std::size_t* lost = nullptr, char lacking = '?');

} // namespace vexlora
