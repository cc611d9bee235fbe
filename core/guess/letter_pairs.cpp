/*
 * Sorts Windows-1251 bytes into the classes and case roles that the language tables are built on,
 * and steps the case context from one character to the next. No state is kept here: the caller
 * carries the CaseContext along, feeding the result of caseRole to nextCaseContext. A letter's
 * case is judged by the context before it, so that context has to be used before it is advanced.
 */
#include "core/guess/letter_pairs.hpp"

#include <cstring>

namespace vexlora {
namespace {

// The letters beyond а..я, small and capital, in class order: ё є і ї ґ ў ђ ј љ њ ћ џ ѓ ѕ ќ.
constexpr int kOtherLetters = kLetterClassCount - 32;
// A letter's two forms stand at the same index in both arrays, which gives them one class: 0xB8
// and 0xA8, at index 0, become class 32. The order has to match the one the tables of
// LanguageModel are indexed by.
constexpr unsigned char kSmall[kOtherLetters] = {0xB8, 0xBA, 0xB3, 0xBF, 0xB4, 0xA2, 0x90, 0xBC,
                                                 0x9A, 0x9C, 0x9E, 0x9F, 0x83, 0xBE, 0x9D};
constexpr unsigned char kCapital[kOtherLetters] = {0xA8, 0xAA, 0xB2, 0xAF, 0xA5, 0xA1, 0x80, 0xA3,
                                                   0x8A, 0x8C, 0x8E, 0x8F, 0x81, 0xBD, 0x8D};

} // namespace

LetterPairClass letterPairClass(unsigned char cp1251Byte) {
    if (cp1251Byte >= 0xE0)
        return static_cast<LetterPairClass>(cp1251Byte - 0xE0);
    // Bytes from 0xE0 up have returned already, so these are the capitals А..Я, folded onto the
    // small letters: 0xCF and 0xEF both give 15.
    if (cp1251Byte >= 0xC0)
        return static_cast<LetterPairClass>(cp1251Byte - 0xC0);
    for (int i = 0; i < kOtherLetters; ++i) {
        if (cp1251Byte == kSmall[i] || cp1251Byte == kCapital[i])
            return static_cast<LetterPairClass>(32 + i);
    }
    // « » — – … „ “ ” ‘ ’ № and the no-break space, in class order.
    constexpr unsigned char kMarks[kLineBreakClass - kFirstMarkClass] = {
        0xAB, 0xBB, 0x97, 0x96, 0x85, 0x84, 0x93, 0x94, 0x91, 0x92, 0xB9, 0xA0};
    for (int i = 0; i < kLineBreakClass - kFirstMarkClass; ++i) {
        if (cp1251Byte == kMarks[i])
            return static_cast<LetterPairClass>(kFirstMarkClass + i);
    }
    if (cp1251Byte == ' ' || cp1251Byte == '\t')
        return kSpaceClass;
    if (cp1251Byte == '\r' || cp1251Byte == '\n')
        return kLineBreakClass;
    // strchr also finds the zero that ends the string, so a NUL byte is kept out and falls to
    // kAsciiClass.
    if (cp1251Byte != 0 && std::strchr(".,:;!?", cp1251Byte) != nullptr)
        return kPunctuationClass;
    // kLackingClass never comes from here: a "?" counts as punctuation, and telling a lost
    // character from a real "?" is left to the caller.
    return cp1251Byte < 0x80 ? kAsciiClass : kSymbolClass;
}

CaseRole caseRole(unsigned char cp1251Byte) {
    if (cp1251Byte >= 0xE0 || std::memchr(kSmall, cp1251Byte, sizeof kSmall) != nullptr)
        return kSmallLetter;
    if (cp1251Byte >= 0xC0 || std::memchr(kCapital, cp1251Byte, sizeof kCapital) != nullptr)
        return kCapitalLetter;
    if (cp1251Byte >= 'a' && cp1251Byte <= 'z')
        return kLatinSmall;
    if (cp1251Byte >= 'A' && cp1251Byte <= 'Z')
        return kLatinCapital;
    switch (cp1251Byte) {
    case ' ':
    case '\t':
    case 0xA0: // no-break space
        return kBlank;
    case '\r':
    case '\n':
        return kLineBreak;
    case '.':
    case '!':
    case '?':
    case 0x85: // …
        return kStop;
    case 0xAB: // « » — – „ “ ” ‘ ’
    case 0xBB:
    case 0x97:
    case 0x96:
    case 0x84:
    case 0x93:
    case 0x94:
    case 0x91:
    case 0x92:
        return kPassing;
    default:
        return cp1251Byte != 0 && std::strchr("\"'()[]-,;:*_", cp1251Byte) != nullptr
                   ? kPassing
                   : kOtherCharacter;
    }
}

CaseContext nextCaseContext(CaseContext context, CaseRole role) {
    // Tells a second capital from a first: "США" gives kAfterInitial, then kAfterCapitals twice.
    const bool afterCapital = context == kAfterInitial || context == kAfterCapitals;
    switch (role) {
    case kSmallLetter:
    case kLatinSmall:
        return kAfterSmall;
    case kCapitalLetter:
    case kLatinCapital:
        return afterCapital ? kAfterCapitals : kAfterInitial;
    // CR LF acts as one break, since a further break keeps kSentenceStart or kLineStart as it is.
    case kLineBreak:
        return context == kRightAfterStop || context == kSentenceStart ? kSentenceStart
                                                                       : kLineStart;
    case kBlank:
        switch (context) {
        case kAfterSmall:
            return kWordAfterSmall;
        case kAfterInitial:
            return kWordAfterInitial;
        case kAfterCapitals:
            return kWordAfterCapitals;
        case kRightAfterStop:
            return kSentenceStart;
        case kAfterOther:
            return kWordAfterOther;
        default:
            return context;
        }
    case kStop:
        return kRightAfterStop;
    // The hyphen of "кое-что" leaves kAfterSmall, so its "ч" is taken as going on with a word.
    case kPassing:
        return context;
    case kOtherCharacter:
        break;
    }
    return kAfterOther;
}

bool startsWord(CaseContext context) {
    return context != kAfterSmall && context != kAfterInitial && context != kAfterCapitals;
}

} // namespace vexlora
