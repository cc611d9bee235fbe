#pragma once
// How Russian and Ukrainian text goes on from one character to the next, counted from
// real text: a score for every pair of character classes of Windows-1251, the case of a
// letter set aside, and a score for the case of each letter after what came before it.

#include <array>
#include <cstdint>

namespace vexlora {

// Classes 0..37 are the letters of Russian, Ukrainian and Belarusian, small and capital
// alike (а..я, ё, є, і, ї, ґ, ў); then these.
enum LetterPairClass : unsigned char {
    kLetterClassCount = 38,
    kSpaceClass = 38,   // space, TAB
    kAsciiClass = 39,   // any other byte below 0x80
    kSymbolClass = 40,  // a byte from 0x80 up that is no letter and no mark below
    kLackingClass = 41, // a character Windows-1251 lacks, shown as "?"
    // The marks of Russian typography, each its own class: « » — – … „ “ ” ‘ ’ № and
    // the no-break space; "»" after a space is as odd as "«" before one.
    kFirstMarkClass = 42,
    // CR and LF; a text starts as if after one.
    kLineBreakClass = 54,
    kLetterPairClassCount = 55,
};

// The class of a byte, whatever the case of its letter.
[[nodiscard]] LetterPairClass letterPairClass(unsigned char cp1251Byte);

// What the case of a letter depends on: what came before it since the last letter.
enum CaseContext : unsigned char {
    // The start of a text, or after ". ", "! ", "? ", "… " or such a mark at a line's end.
    kSentenceStart,
    kLineStart,         // after a line break with no full stop before it
    kRightAfterStop,    // right after a full stop, as in "т.е." or "3.14"
    kWordAfterSmall,    // a word after a blank, the last letter small
    kWordAfterInitial,  // a word after a blank, the last word one capital, as "Я"
    kWordAfterCapitals, // a word after a blank, the last letters capitals
    kWordAfterOther,    // a word after a blank, after digits or signs
    kAfterSmall,        // inside a word, after a small letter
    kAfterInitial,      // inside a word, after one capital
    kAfterCapitals,     // inside a word, after two capitals or more
    kAfterOther,        // right after a digit or a sign
    kCaseContextCount,
};

// What a character of Windows-1251 does to the case context.
enum CaseRole : unsigned char {
    kSmallLetter,   // a small Cyrillic letter
    kCapitalLetter, // a capital Cyrillic letter
    kLatinSmall,    // a small Latin letter: it sets the context, but is not scored
    kLatinCapital,
    kBlank,     // space, TAB, no-break space
    kLineBreak, // CR, LF
    kStop,      // . ! ? …
    // Quotes, brackets, dashes, hyphens, commas, colons: they leave the context as it
    // was, so that a word after ". «" or "- " is taken as after ". " or a line break.
    kPassing,
    kOtherCharacter, // digits, other signs, characters Windows-1251 lacks
};

[[nodiscard]] CaseRole caseRole(unsigned char cp1251Byte);

// The context after a character of role `role` in context `context`.
[[nodiscard]] CaseContext nextCaseContext(CaseContext context, CaseRole role);

// 8 times the natural logarithm of the chance that class `next` follows class
// `previous`: kLetterPairScores[previous][next], never above 0.
extern const std::array<std::array<std::int8_t, kLetterPairClassCount>, kLetterPairClassCount>
    kLetterPairScores;

// 8 times the natural logarithm of the chance that a character of kSymbolClass is
// the byte 0x80 + i: those seen in real text, such as "©" and "•", score higher than "‚".
extern const std::array<std::int8_t, 128> kSymbolScores;

// 8 times the natural logarithm of the chance that a Cyrillic letter in a context is
// small (kCaseScores[context][0]) or capital ([context][1]).
extern const std::array<std::array<std::int8_t, 2>, kCaseContextCount> kCaseScores;

} // namespace vexlora
