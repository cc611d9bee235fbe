/*
 * Sorts a Windows-1251 byte into its class by trying letters, then marks, then blanks and line
 * breaks, so that only bytes none of these claim reach the two catch-all classes.
 */
#include "letter_pairs.hpp"

namespace vexlora {

LetterPairClass letterPairClass(unsigned char cp1251Byte) {
    // The letters beyond а..я, small and capital, in class order.
    constexpr unsigned char kSmall[6] = {0xB8, 0xBA, 0xB3, 0xBF, 0xB4, 0xA2};
    constexpr unsigned char kCapital[6] = {0xA8, 0xAA, 0xB2, 0xAF, 0xA5, 0xA1};
    if (cp1251Byte >= 0xE0)
        return static_cast<LetterPairClass>(cp1251Byte - 0xE0);
    // Only 0xC0 to 0xDF get here: 0xC1 ("Б") gives 1 + kCapitalClassOffset, as 0xE1 ("б") gave 1.
    if (cp1251Byte >= 0xC0)
        return static_cast<LetterPairClass>(cp1251Byte - 0xC0 + kCapitalClassOffset);
    // Classes 32 to 37 follow 31, that of "я"; one index serves both arrays, so their orders must
    // match.
    for (int i = 0; i < 6; ++i) {
        if (cp1251Byte == kSmall[i])
            return static_cast<LetterPairClass>(32 + i);
        if (cp1251Byte == kCapital[i])
            return static_cast<LetterPairClass>(32 + i + kCapitalClassOffset);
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
    // readingOf subtracts 0x80 from a kSymbolClass byte, so no lower byte may get that class.
    return cp1251Byte < 0x80 ? kAsciiClass : kSymbolClass;
}

} // namespace vexlora
