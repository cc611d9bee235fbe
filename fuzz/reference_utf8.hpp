#pragma once
// UTF-8 to and from Windows-1251 as a plain decoder does it, for the fuzz
// targets to compare the program's conversions with. Well-formed sequences are
// the rows of Unicode's table of them; every byte that starts none is one "?".

#include "reference_cp1251.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlora::fuzz {

// The length of the well-formed sequence that text starts with, or 0.
inline std::size_t wellFormedLength(std::string_view text) {
    struct Row {
        unsigned char leadFirst, leadLast, secondFirst, secondLast;
        std::size_t length;
    };
    constexpr Row rows[] = {
        {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto at = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    for (const Row& row : rows) {
        if (text.empty() || at(0) < row.leadFirst || at(0) > row.leadLast)
            continue;
        if (row.length == 1)
            return 1;
        if (text.size() < row.length || at(1) < row.secondFirst || at(1) > row.secondLast)
            return 0;
        for (std::size_t k = 2; k < row.length; ++k)
            if (at(k) < 0x80 || at(k) > 0xBF)
                return 0;
        return row.length;
    }
    return 0;
}

// The code point of a well-formed sequence: the lead's payload bits, then six
// bits from each following byte.
inline char32_t codePointOf(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    const unsigned payloadBits[] = {0, 7, 5, 4, 3};
    char32_t u = lead & ((1u << payloadBits[sequence.size()]) - 1);
    for (std::size_t k = 1; k < sequence.size(); ++k)
        u = u << 6 | (static_cast<unsigned char>(sequence[k]) & 0x3F);
    return u;
}

inline std::string referenceUtf8ToCp1251(std::string_view text) {
    const ReferenceCp1251& cp = ReferenceCp1251::get();
    std::string out;
    while (!text.empty()) {
        const std::size_t length = wellFormedLength(text);
        out += length == 0 ? '?' : cp.byteOf(codePointOf(text.substr(0, length)));
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

inline std::string referenceCp1251ToUtf8(std::string_view text) {
    const ReferenceCp1251& cp = ReferenceCp1251::get();
    std::string out;
    for (const char c : text)
        out += cp.utf8Of(static_cast<unsigned char>(c));
    return out;
}

} // namespace vexlora::fuzz
