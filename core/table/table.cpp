/*
 * Fills and combines substitution tables, in which each of the 256 entries holds the text that
 * replaces one byte. Apart from the layout pairs, the functions write through setEntry, which
 * keeps a grid cell equal to its entry. Some calls overwrite just part of a table, so the result
 * can depend on what it held before and on the order of the calls.
 */
#include "core/table/table.hpp"

namespace vexlora {

const std::array<unsigned char, 512> kLayoutPairTable = [] {
    std::array<unsigned char, 512> pairs{};
    for (int b = 0; b < 256; ++b) {
        pairs[2 * b] = static_cast<unsigned char>(b);
        pairs[2 * b + 1] = static_cast<unsigned char>(b);
    }
    // Keys 0x60..0x7E in order: ` a b c ... z { | } ~
    constexpr unsigned char keys[31] = {0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3,
                                        0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
                                        0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2,
                                        0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7};
    // Byte 0 pairs with "{" instead of itself, so applying the layout also replaces the three
    // characters a preset leaves in entry 0.
    pairs[1] = '{';
    for (int k = 0; k < 31; ++k)
        pairs[2 * (0x60 + k) + 1] = keys[k];
    return pairs;
}();

void setEntry(SubstitutionTable& table, unsigned char code, std::string_view text) {
    table.entries[code] = text;
    table.cells[code] = text;
}

SubstitutionTable identityTable() {
    SubstitutionTable table;
    applyPreset(table, PresetKind::Identity);
    return table;
}

void applyPreset(SubstitutionTable& table, PresetKind kind) {
    // The blanking presets stop at 32 and leave entries 33 to 255 as they were; Identity rewrites
    // them all.
    const int last = kind == PresetKind::Identity ? 255 : 32;
    for (int c = 0; c <= last; ++c) {
        int replacement = c;
        if (kind == PresetKind::BlankControls && c < 32)
            replacement = ' ';
        if (kind == PresetKind::BlankControlsKeepBreaks && c < 32 && c != 9 && c != 10 && c != 13)
            replacement = ' ';
        const char byte = static_cast<char>(replacement);
        setEntry(table, static_cast<unsigned char>(c),
                 replacement == 0 ? std::string_view{} : std::string_view{&byte, 1});
    }
    // A NUL can never be shown in a field, so it always reads as these three characters.
    setEntry(table, 0, "{0}");
}

void applyLayoutPairs(SubstitutionTable& table, bool lowerCase) {
    for (int k = 0; k < 256; ++k) {
        unsigned char from = kLayoutPairTable[2 * k];
        unsigned char to = kLayoutPairTable[2 * k + 1];
        // With lowerCase, pair 0x41 writes entry 0x61 and leaves entry 0x41 alone; pair 0x61 comes
        // later and overwrites entry 0x61 with 0xE0, the small form of 0xC0.
        if (lowerCase) {
            from = toLowerAnsi(from);
            to = toLowerAnsi(to);
        }
        table.entries[from] = AnsiText(1, static_cast<char>(to));
        // Pair k only ever writes an entry at or above k, so cell k is final here.
        table.cells[k] = table.entries[k];
    }
}

void applySubstitutionString(SubstitutionTable& table, std::string_view text) {
    // "abc" gives entries 0 to 3 the texts a, a, b, c and leaves the rest; an empty string empties
    // entry 0 alone, and characters past the 255th are ignored.
    const std::size_t last = text.size() < 255 ? text.size() : 255;
    for (std::size_t i = 0; i <= last; ++i) {
        // Position 0 reads the first character, as position 1 does.
        const std::size_t position = i == 0 ? 0 : i - 1;
        setEntry(table, static_cast<unsigned char>(i),
                 position < text.size() ? text.substr(position, 1) : std::string_view{});
    }
}

void putInFront(SubstitutionTable& table, const SubstitutionTable& first) {
    // Copied first, since the loop overwrites entries that later bytes still look up.
    const std::array<TableEntry, 256> before = table.entries;
    for (int b = 1; b < 256; ++b) {
        TableEntry entry;
        for (const char c : first.entries[b])
            entry += before[static_cast<unsigned char>(c)];
        setEntry(table, static_cast<unsigned char>(b), entry);
    }
}

} // namespace vexlora
