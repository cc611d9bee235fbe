#pragma once
// How Russian and Ukrainian text goes on from one character to the next: a score for
// every pair of character classes of Windows-1251, counted from real text.

#include <array>
#include <cstdint>

namespace vexlora {

// Classes 0..75 are the letters of Russian, Ukrainian and Belarusian, small ones
// first (а..я, ё, є, і, ї, ґ, ў), then the capitals in the same order; then these.
enum LetterPairClass : unsigned char {
    kCapitalClassOffset = 38,
    kSpaceClass = 76, // space, TAB
    // A space after a small letter, where a capital is rarer than after a full stop.
    kSpaceAfterSmallClass = 77,
    kAsciiClass = 78,   // any other byte below 0x80
    kSymbolClass = 79,  // a byte from 0x80 up that is no letter and no mark below
    kLackingClass = 80, // a character Windows-1251 lacks, shown as "?"
    // The marks of Russian typography, each its own class: « » — – … „ “ ” ‘ ’ № and
    // the no-break space; "»" after a space is as odd as "«" before one.
    kFirstMarkClass = 81,
    // CR and LF; a text starts as if after one, where capitals are common.
    kLineBreakClass = 93,
    kLetterPairClassCount = 94,
};

// The class of a byte on its own; kSpaceAfterSmallClass comes from followingClass.
[[nodiscard]] LetterPairClass letterPairClass(unsigned char cp1251Byte);

// The class of a byte of class `own` after a byte of class `previous`.
[[nodiscard]] inline int followingClass(int previous, int own) {
    const bool afterSmall = previous < kCapitalClassOffset || previous == kSpaceAfterSmallClass;
    return own == kSpaceClass && afterSmall ? kSpaceAfterSmallClass : own;
}

// 8 times the natural logarithm of the chance that class `next` follows class
// `previous`: kLetterPairScores[previous][next], never above 0.
extern const std::array<std::array<std::int8_t, kLetterPairClassCount>, kLetterPairClassCount>
    kLetterPairScores;

// 8 times the natural logarithm of the chance that a character of kSymbolClass is
// the byte 0x80 + i: common ones such as "«" and "—" score higher than "‚" or "¤".
extern const std::array<std::int8_t, 128> kSymbolScores;

} // namespace vexlora
