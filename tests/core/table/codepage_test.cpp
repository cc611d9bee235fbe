/*
 * Checks the tables that turn a byte of a Cyrillic page into the Windows-1251 byte of the same
 * character, and the lookup of pages by name. Chosen bytes are compared with values written by
 * hand, then whole tables are checked by rules that hold for each supported page. The name tests
 * cover spellings, aliases and refusals, where a lookup gives an empty optional, and pin the list
 * of pages that the whole-table test walks. No test changes shared state, so their order does not
 * matter.
 */
#include "core/table/codepage.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vexlora;

namespace {

struct ByteCase {
    const char* page;
    unsigned char byte;
    const char* expected;
};

TEST(CodePageTable, MapsBytesToTheWindows1251CharacterTheyStandFor) {
    // In KOI8-R the byte 0xC1 is "а", which Windows-1251 holds at 0xE0, so the entry is the
    // one-byte string "\xE0". A character Windows-1251 has no byte for becomes "?".
    const ByteCase cases[] = {
        {"KOI8-R", 0xC1, "\xE0"},      // а
        {"KOI8-R", 0xE1, "\xC0"},      // А
        {"KOI8-R", 0xB3, "\xA8"},      // Ё
        {"KOI8-R", 0xA3, "\xB8"},      // ё
        {"KOI8-R", 0xFF, "\xDA"},      // Ъ
        {"KOI8-R", 0x41, "A"},         // ASCII stays
        {"KOI8-R", 0x80, "?"},         // a box-drawing line Windows-1251 lacks
        {"KOI8-R", 0x9A, "\xA0"},      // no-break space
        {"KOI8-U", 0xA4, "\xBA"},      // є
        {"KOI8-U", 0xA6, "\xB3"},      // і
        {"KOI8-U", 0xAD, "\xB4"},      // ґ
        {"KOI8-U", 0xB7, "\xAF"},      // Ї
        {"CP866", 0x80, "\xC0"},       // А
        {"CP866", 0xA0, "\xE0"},       // а
        {"CP866", 0xE0, "\xF0"},       // р
        {"CP866", 0xF0, "\xA8"},       // Ё
        {"CP866", 0xFC, "\xB9"},       // №
        {"CP866", 0xB0, "?"},          // a shade block
        {"ISO-8859-5", 0xB0, "\xC0"},  // А
        {"ISO-8859-5", 0xA1, "\xA8"},  // Ё
        {"ISO-8859-5", 0xF0, "\xB9"},  // №
        {"ISO-8859-5", 0x98, "\x98"},  // U+0098, which Windows-1251 keeps at 0x98
        {"ISO-8859-5", 0x81, "?"},     // U+0081, a control Windows-1251 lacks
        {"MacCyrillic", 0x80, "\xC0"}, // А
        {"MacCyrillic", 0xDF, "\xFF"}, // я
        {"MacCyrillic", 0xE0, "\xE0"}, // а
        {"MacCyrillic", 0xDD, "\xA8"}, // Ё
        {"MacCyrillic", 0xFF, "\xA4"}, // currency sign
        {"CP855", 0xA0, "\xE0"},       // а
        {"CP855", 0xA1, "\xC0"},       // А
        {"CP855", 0x80, "\x90"},       // ђ
        {"CP855", 0xEF, "\xB9"},       // №
        {"WINDOWS-1251", 0xC0, "\xC0"}, {"WINDOWS-1251", 0x98, "\x98"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " byte " + std::to_string(c.byte));
        const auto table = codePageTable(c.page);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->entries[c.byte], c.expected);
        // For these bytes the cell holds the same text as the entry; NUL, whose entry is the three
        // characters "{0}", is not among the cases.
        EXPECT_EQ(table->cells[c.byte], c.expected);
    }
}

TEST(CodePageTable, Windows1251IsTheIdentitySet) {
    const auto table = codePageTable("WINDOWS-1251");
    ASSERT_TRUE(table.has_value());
    const SubstitutionTable identity = identityTable();
    // Starts at 0, unlike the walk over all pages below, because both tables must also agree on
    // how NUL is written.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(table->entries[b], identity.entries[b]);
        EXPECT_EQ(table->cells[b], identity.cells[b]);
    }
}

// Each supported page holds the 66 letters of the Russian alphabet once, so its
// table must produce each of them from exactly one byte; every other byte gives
// one Windows-1251 byte too, NUL aside.
TEST(CodePageTable, EveryPageGivesEachRussianLetterOnce) {
    for (const std::string_view name : supportedCodePageNames()) {
        SCOPED_TRACE(std::string(name));
        const auto table = codePageTable(name);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->entries[0], "{0}");
        std::map<unsigned char, int> letters;
        // NUL is left out because its entry is longer than the one byte asserted for the others.
        for (int b = 1; b < 256; ++b) {
            SCOPED_TRACE(b);
            const TableEntry& entry = table->entries[b];
            ASSERT_EQ(entry.size(), 1u);
            EXPECT_EQ(table->cells[b], entry);
            // Without the cast, a byte from 0x80 up would be negative where char is signed, and
            // the comparison with 0xC0 would miss it.
            const auto letter = static_cast<unsigned char>(entry[0]);
            // Windows-1251 keeps 64 of the letters at 0xC0 to 0xFF, with "Ё" at 0xA8 and "ё" at
            // 0xB8 apart from them, which makes the 66 expected below.
            if (letter >= 0xC0 || letter == 0xA8 || letter == 0xB8)
                ++letters[letter];
            if (b < 0x80) {
                EXPECT_EQ(letter, b); // the ASCII half
            }
        }
        EXPECT_EQ(letters.size(), 66u);
        // The size shows that no letter is missing, the counts that no two bytes give the same
        // one; a letter reached twice would make the page impossible to reverse without a choice.
        for (const auto& [letter, count] : letters) {
            SCOPED_TRACE(letter);
            EXPECT_EQ(count, 1);
        }
    }
}

TEST(CodePageTable, AcceptsNamesAndAliasesInAnyCase) {
    const std::pair<const char*, const char*> spellings[] = {
        {"koi8-r", "KOI8-R"},
        {"Koi8-U", "KOI8-U"},
        {"cp866", "CP866"},
        {"IBM866", "CP866"},
        {"iso-8859-5", "ISO-8859-5"},
        {"MACCYRILLIC", "MacCyrillic"},
        {"x-mac-cyrillic", "MacCyrillic"},
        {"X-MAC-CYRILLIC", "MacCyrillic"},
        {"cp855", "CP855"},
        {"windows-1251", "WINDOWS-1251"},
        {"cp1251", "WINDOWS-1251"},
    };
    for (const auto& [spelling, name] : spellings) {
        SCOPED_TRACE(spelling);
        const auto table = codePageTable(spelling);
        const auto reference = codePageTable(name);
        ASSERT_TRUE(table.has_value());
        ASSERT_TRUE(reference.has_value());
        EXPECT_EQ(table->entries, reference->entries);
        // The canonical name has one fixed spelling, so "MACCYRILLIC" and "x-mac-cyrillic" both
        // come back as "MacCyrillic".
        EXPECT_EQ(canonicalCodePageName(spelling), std::optional<std::string_view>(name));
    }
}

TEST(CodePageTable, RejectsNamesOutsideTheList) {
    // Names the C library knows but that are not single-byte Cyrillic pages of ours.
    const char* names[] = {"",           "KOI8",    "koi8-r ",        " KOI8-R",       "UTF-8",
                           "ISO-8859-1", "KOI8-RU", "MAC-CYRILLIC-X", "WINDOWS-1251\n"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(codePageTable(name).has_value());
        EXPECT_FALSE(canonicalCodePageName(name).has_value());
    }
}

TEST(CodePageTable, ListsTheSupportedPages) {
    const std::vector<std::string_view> expected = {
        "KOI8-R", "KOI8-U", "CP866", "ISO-8859-5", "MacCyrillic", "CP855", "WINDOWS-1251"};
    // The vectors are compared in order, so a page added or moved must be changed here too.
    EXPECT_EQ(supportedCodePageNames(), expected);
    // An alias may be asked for by the page's name in any case or by the alias itself. A page
    // without one and an unknown name give the same empty answer, so that answer does not tell
    // whether a page exists.
    const std::pair<const char*, const char*> aliases[] = {
        {"KOI8-R", ""},       {"cp866", "IBM866"},        {"MacCyrillic", "x-mac-cyrillic"},
        {"CP855", "IBM855"},  {"WINDOWS-1251", "CP1251"}, {"IBM866", "IBM866"},
        {"no such page", ""},
    };
    for (const auto& [name, alias] : aliases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codePageAlias(name), alias);
    }
}

} // namespace
