/*
 * Checks the operations that fill a 256-entry substitution table: the presets, the layout pairs,
 * the substitution string and the setting of a single entry. Many tests start from a table in
 * which entry c holds the mark "#c", apply one operation and compare entries, so a mark that
 * survives shows an entry left alone. Where whole texts show the mapping better, they go through
 * decodeText. The table keeps its texts in both entries and cells, and a shared helper checks that
 * the two still agree.
 */
#include "core/decode/decode.hpp"
#include "core/table/table.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vexlora;

namespace {

// The cast to char gives codes from 128 up their one-byte form, so 200 becomes the byte 0xC8.
std::string byteText(int b) { return std::string(1, static_cast<char>(b)); }

std::string mark(int c) {
    // The longest mark, "#255", takes five bytes with its closing NUL.
    char text[8];
    std::snprintf(text, sizeof text, "#%d", c);
    return text;
}

// The loop compares code by code, so a failure names the entry where the two arrays part.
void expectCellsMirrorEntries(const SubstitutionTable& table) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(table.cells[c], table.entries[c]);
    }
}

// A table whose every entry is marked, to see which entries an operation leaves alone.
SubstitutionTable markedTable() {
    SubstitutionTable table;
    for (int c = 0; c < 256; ++c)
        setEntry(table, static_cast<unsigned char>(c), mark(c));
    return table;
}

TEST(Presets, IdentityMapsEveryByteToItselfButNul) {
    const SubstitutionTable table = identityTable();
    // Byte 0 is the exception to the identity: it turns into three printable characters.
    EXPECT_EQ(table.entries[0], "{0}");
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(table.entries[c], byteText(c));
    }
    expectCellsMirrorEntries(table);
    std::string all;
    // Byte 0 is left out because it would decode to "{0}", and the text could not equal itself.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(decodeText(table, all), all);
}

TEST(Presets, BlankSetsTouchOnlyCodesUpTo32) {
    for (const PresetKind kind : {PresetKind::BlankControls, PresetKind::BlankControlsKeepBreaks}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SubstitutionTable table = markedTable();
        applyPreset(table, kind);
        EXPECT_EQ(table.entries[0], "{0}");
        for (int c = 1; c <= 32; ++c) {
            SCOPED_TRACE(c);
            // Tab, line feed and carriage return must hold their own byte. In a marked table that
            // means they are written and not merely skipped, or "#9" would still stand there.
            const bool kept = kind == PresetKind::BlankControlsKeepBreaks && (c == 9 || c == 10 || c == 13);
            EXPECT_EQ(table.entries[c], kept ? byteText(c) : " ");
        }
        for (int c = 33; c < 256; ++c)
            EXPECT_EQ(table.entries[c], mark(c));
        expectCellsMirrorEntries(table);
    }
}

TEST(Presets, KeepBreaksAfterBlankControlsRestoresTabAndBreaks) {
    SubstitutionTable table = identityTable();
    applyPreset(table, PresetKind::BlankControls);
    EXPECT_EQ(decodeText(table, "a\tb\r\n"), "a b  ");
    // The first preset has already put spaces over the breaks, so this one has to write them back.
    // Entry 11 is no break and stays blank.
    applyPreset(table, PresetKind::BlankControlsKeepBreaks);
    EXPECT_EQ(table.entries[9], "\t");
    EXPECT_EQ(table.entries[10], "\n");
    EXPECT_EQ(table.entries[13], "\r");
    EXPECT_EQ(table.entries[11], " ");
}

TEST(LayoutPairs, UpperFormRewritesEveryEntry) {
    SubstitutionTable table = markedTable();
    applyLayoutPairs(table, false);
    EXPECT_EQ(table.entries[0], "{");
    EXPECT_EQ(decodeText(table, "priwet"), "\xCF\xD0\xC8\xC2\xC5\xD2");  // ПРИВЕТ
    EXPECT_EQ(decodeText(table, "Priwet"), "P\xD0\xC8\xC2\xC5\xD2");     // Latin P stays
    EXPECT_EQ(decodeText(table, "`qvx{|}~"), "\xDE\xDF\xC6\xDC\xD8\xDD\xD9\xD7");
    for (int c = 1; c < 256; ++c) {
        // The 31 codes from 0x60 to 0x7E carry the letter pairs. The rest must lose their marks
        // and become their own byte.
        if (c >= 0x60 && c <= 0x7E)
            continue;
        SCOPED_TRACE(c);
        EXPECT_EQ(table.entries[c], byteText(c));
    }
    expectCellsMirrorEntries(table);
}

TEST(LayoutPairs, LowerFormNeverWritesCapitals) {
    SubstitutionTable table = markedTable();
    // Unlike the upper form, this one leaves capitals unwritten, so their marks must survive.
    applyLayoutPairs(table, true);
    EXPECT_EQ(table.entries[0], "{");
    EXPECT_EQ(decodeText(table, "priwet"), "\xEF\xF0\xE8\xE2\xE5\xF2");  // привет
    EXPECT_EQ(table.entries[0x61], "\xE0");
    EXPECT_EQ(table.entries[0x60], "\xFE");
    // Capitals of both alphabets and the other capitals of the code page keep their values.
    for (const int capital : {0x41, 0x5A, 0xC0, 0xDF, 0xA8, 0x80, 0xB2})
        EXPECT_EQ(table.entries[capital], mark(capital)) << capital;
    // Every other entry maps to itself.
    for (const int other : {0x20, 0x31, 0xE0, 0xFF, 0xB8, 0x90, 0x98, 0xB5})
        EXPECT_EQ(table.entries[other], byteText(other)) << other;
    expectCellsMirrorEntries(table);
}

TEST(SubstitutionString, FillsFromPositionOne) {
    SubstitutionTable table = markedTable();
    applySubstitutionString(table, "abc");
    // The first character goes into entry 0 as well as entry 1; entry 4, past the end of "abc",
    // keeps its mark.
    EXPECT_EQ(table.entries[0], "a");
    EXPECT_EQ(table.entries[1], "a");
    EXPECT_EQ(table.entries[2], "b");
    EXPECT_EQ(table.entries[3], "c");
    EXPECT_EQ(table.entries[4], "#4");
    expectCellsMirrorEntries(table);
}

TEST(SubstitutionString, EmptyTextClearsEntryZeroOnly) {
    SubstitutionTable table = markedTable();
    applySubstitutionString(table, "");
    EXPECT_EQ(table.entries[0], "");
    EXPECT_EQ(table.entries[1], "#1");
}

TEST(SubstitutionString, LongTextStopsAtEntry255) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    SubstitutionTable table = markedTable();
    applySubstitutionString(table, text);
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Entry c takes character c - 1, so entry 255 takes character 254 and the last 45 of the
        // 300 are dropped.
        EXPECT_EQ(table.entries[c], text.substr(static_cast<std::size_t>(c - 1), 1));
    }
}

TEST(SetEntry, WritesEntryAndCellTogether) {
    SubstitutionTable table = identityTable();
    setEntry(table, 200, "several bytes");
    // An empty text is a valid entry and must clear the cell too.
    setEntry(table, 201, "");
    EXPECT_EQ(table.entries[200], "several bytes");
    EXPECT_EQ(table.cells[200], "several bytes");
    EXPECT_EQ(table.entries[201], "");
    EXPECT_EQ(table.cells[201], "");
}

} // namespace
