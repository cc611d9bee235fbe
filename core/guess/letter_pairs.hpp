#pragma once
// How text in each language written in Windows-1251 Cyrillic goes on from one character
// to the next, counted from real text: a score for every pair of character classes of
// Windows-1251, the case of a letter set aside, and a score for the case of each letter
// after what came before it.

#include <array>
#include <cstdint>
#include <string_view>

namespace vexlora {

// Classes 0..46 are the Cyrillic letters of Windows-1251, small and capital alike
// (а..я, ё, є, і, ї, ґ, ў, ђ, ј, љ, њ, ћ, џ, ѓ, ѕ, ќ); then these.
enum LetterPairClass : unsigned char {
    kLetterClassCount = 47,
    kSpaceClass = 47, // space, TAB
    kAsciiClass = 48, // any other byte below 0x80
    // . , : ; ! ? apart from the other ASCII: "А." (an initial) and "а." are common,
    // "«." is not, though "«" before a Latin letter is.
    kPunctuationClass = 49,
    kSymbolClass = 50,  // a byte from 0x80 up that is no letter and no mark below
    kLackingClass = 51, // a character Windows-1251 lacks, shown as "?"
    // The marks of Cyrillic typography, each its own class: « » — – … „ “ ” ‘ ’ № and
    // the no-break space; "»" after a space is as odd as "«" before one.
    kFirstMarkClass = 52,
    // CR and LF; a text starts as if after one.
    kLineBreakClass = 64,
    kLetterPairClassCount = 65,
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

// Whether a letter in this context starts a word rather than going on with one.
[[nodiscard]] bool startsWord(CaseContext context);

// The statistics of one language, each score 8 times the natural logarithm of a chance.
inline constexpr double kNatsPerUnit = 1.0 / 8;
struct LanguageModel {
    std::string_view name; // in English, as the bench reports it
    // That class `next` follows class `previous`: pairs[previous][next], never above 0.
    std::array<std::array<std::int8_t, kLetterPairClassCount>, kLetterPairClassCount> pairs;
    // The same after a letter that starts a word, wordStarts[first][next]: "сн" starts many
    // words and "чн" none, though "чн" is the commoner pair.
    std::array<std::array<std::int8_t, kLetterPairClassCount>, kLetterClassCount> wordStarts;
    // That a character of kSymbolClass is the byte 0x80 + i: those seen in real text,
    // such as "©" and "•", score higher than "‚".
    std::array<std::int8_t, 128> symbols;
    // That a Cyrillic letter in a context is small (cases[context][0]) or capital ([1]).
    std::array<std::array<std::int8_t, 2>, kCaseContextCount> cases;
    // That a character of the text is the Windows-1251 byte b, whatever its neighbours:
    // what a "?" that a save put for a lost character may have been.
    std::array<std::int8_t, 256> characters;
};

// Russian, Ukrainian, Belarusian, Bulgarian, Serbian and Macedonian.
inline constexpr std::size_t kLanguageCount = 6;
extern const std::array<LanguageModel, kLanguageCount> kLanguageModels;

} // namespace vexlora
