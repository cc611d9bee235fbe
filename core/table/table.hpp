#pragma once
// The substitution table: one replacement text per byte value, and the cell
// texts that mirror it in the window's grid.

#include "core/ansi/ansi.hpp"

#include <array>
#include <string_view>

namespace vexlora {

using TableEntry = AnsiText;

enum class PresetKind { Identity = 0, BlankControls = 1, BlankControlsKeepBreaks = 2 };

struct SubstitutionTable {
    std::array<TableEntry, 256> entries;
    // What each cell of the grid shows. Equal to the entries, except that the
    // user may edit cell 0 without the edit reaching entry 0.
    std::array<AnsiText, 256> cells;
};

// Pairs (from, to) of the phonetic keyboard layout, 512 bytes, from = 0..255.
extern const std::array<unsigned char, 512> kLayoutPairTable;

// Writes entry `code` and its cell together.
void setEntry(SubstitutionTable& table, unsigned char code, std::string_view text);

// A table filled with the Identity set, as at start-up.
[[nodiscard]] SubstitutionTable identityTable();

void applyPreset(SubstitutionTable& table, PresetKind kind);
void applyLayoutPairs(SubstitutionTable& table, bool lowerCase);
void applySubstitutionString(SubstitutionTable& table, std::string_view text);

// Makes every byte go through `first` before `table`: entry b becomes the entries of
// `table` for the bytes of first's entry b, one after the other. Entry 0 stays, as the
// byte NUL stands for no text of `first`'s.
void putInFront(SubstitutionTable& table, const SubstitutionTable& first);

} // namespace vexlora
