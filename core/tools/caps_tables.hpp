#pragma once
// The tables the vector kernels behind Capitaliser share: the case classes of the bytes, the
// packing of 8 bytes without their spaces, and the sentence starts. Internal to the core.

#include <array>
#include <cstdint>

namespace vexlora::caps_kernels {

// The case class of every byte comes from two lookups, by its high and by its low nibble,
// ANDed: each class is a rectangle of rows (high nibbles) and columns (low nibbles). The
// classes whose cases differ in one bit, set in the small letter, give that bit through a
// third lookup by the low nibble of the class; the letters of the irregular classes go
// through a table of their own; the stops mark sentences.
struct CaseClass {
    unsigned char bit;
    std::uint16_t rows;
    std::uint16_t columns;
};

inline constexpr unsigned char kLatinEven = 0x01;
inline constexpr unsigned char kLatinOdd = 0x02;
inline constexpr unsigned char kCyrillicLow = 0x04;
inline constexpr unsigned char kCyrillicHigh = 0x08;
inline constexpr unsigned char kStop = 0x80;
// Classes from this bit up to the stops hold the irregular pairs, all in 0x80..0xBF.
inline constexpr unsigned char kFirstIrregular = 0x10;

inline constexpr std::array<CaseClass, 8> kCaseClasses = {{
    // A..O, a..o; the rows of the Cyrillic letters hold both Latin classes, and every
    // column one of them.
    {kLatinEven, 0xF050, 0xFFFE},
    // P..Z, p..z.
    {kLatinOdd, 0xF0A0, 0x07FF},
    // Ђ ђ, Љ љ, Њ њ, Ќ ќ, Ћ ћ, Џ џ.
    {kCyrillicLow, 0x0300, 0xF401},
    // Ё ё, Є є, Ї ї.
    {kCyrillicHigh, 0x0C00, 0x8500},
    // Ѓ ѓ.
    {0x10, 0x0100, 0x000A},
    // Ў ў, Ј, Ґ.
    {0x20, 0x0400, 0x002E},
    // І і, ґ, ј, Ѕ ѕ.
    {0x40, 0x0800, 0x701C},
    // "!" and ".".
    {kStop, 0x0004, 0x4002},
}};

struct CaseLookups {
    std::array<unsigned char, 16> byRow{};
    std::array<unsigned char, 16> byColumn{};
    // By the low nibble of a class: the bit in which its two cases differ.
    std::array<unsigned char, 16> caseBit{};
};

inline constexpr CaseLookups kCaseLookups = [] {
    CaseLookups lookups{};
    for (const CaseClass& area : kCaseClasses) {
        for (unsigned nibble = 0; nibble < 16; ++nibble) {
            if (area.rows >> nibble & 1)
                lookups.byRow[nibble] |= area.bit;
            if (area.columns >> nibble & 1)
                lookups.byColumn[nibble] |= area.bit;
        }
    }
    for (unsigned code = 1; code < 16; ++code) {
        if ((code & (kLatinEven | kLatinOdd)) != 0)
            lookups.caseBit[code] = 0x20;
        else if ((code & (kCyrillicLow | kCyrillicHigh)) != 0)
            lookups.caseBit[code] = 0x10;
    }
    return lookups;
}();

// The letters of the irregular classes, one row of 16 bytes per high nibble 8..B: the bits
// in which each differs from its partner, with bit 7 set for a capital; 0 for the others.
using IrregularRows = std::array<std::array<unsigned char, 16>, 4>;
extern const IrregularRows kIrregularRows;

// For each set of spaces in 8 bytes (bit i for byte i): the shuffle that packs the other
// bytes to the front, and how many there are.
struct PackTable {
    std::array<std::array<unsigned char, 8>, 256> order{};
    std::array<unsigned char, 256> kept{};
};

inline constexpr PackTable kPack = [] {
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

// The positions to raise in a block (bit i for byte i): the first byte that is not a space
// at or after each start, a start being the byte after a full stop or "!" (or the first
// byte when `raise` is set). Carrying a start through a run of spaces is an addition: it
// ripples through the run's bits and lands on the byte after it. The bit above the block's
// bytes is the state for the next block.
[[nodiscard]] inline std::uint64_t sentenceRaises(std::uint64_t spaces, std::uint64_t stops,
                                                  bool raise) {
    const std::uint64_t starts = stops << 1 | static_cast<std::uint64_t>(raise);
    return (starts & ~spaces) | ((spaces + (starts & spaces)) & ~spaces);
}

} // namespace vexlora::caps_kernels
