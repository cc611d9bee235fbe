/*
 * Compares the transliteration tables with reference spellings read from a tab-separated data
 * file. The file is grouped by scheme, each scheme's table is checked letter by letter, and the
 * bytes that the reference does not name must match the identity table. Scheme names are also
 * checked, both the full set of them and near misses that must give no table.
 */
#include "core/table/translit.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace vexlora;

namespace {

struct Letter {
    unsigned char byte; // the Windows-1251 letter
    std::string latin;
};

// The independent reference: scheme name -> its text for every Russian letter.
std::map<std::string, std::vector<Letter>> referenceLetters() {
    std::ifstream in(VEXLORA_TEST_DATA "/iuliia_letters.tsv", std::ios::binary);
    EXPECT_TRUE(in.good());
    std::map<std::string, std::vector<Letter>> schemes;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with "#" hold no letter.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string scheme, letter, latin;
        std::getline(fields, scheme, '\t');
        std::getline(fields, letter, '\t');
        std::getline(fields, latin);
        // The file is UTF-8 while tables are indexed by Windows-1251 byte, so the letter is
        // converted first; a Russian letter must come out as one byte.
        const AnsiText byte = utf8ToCp1251(letter);
        EXPECT_EQ(byte.size(), 1u) << line;
        schemes[scheme].push_back({static_cast<unsigned char>(byte[0]), latin});
    }
    return schemes;
}

TEST(Transliteration, WritesEveryRussianLetterAsTheReferenceDoes) {
    const auto reference = referenceLetters();
    const std::vector<std::string_view> names = transliterationNames();
    // Compared as sets, so the order in which the names are listed does not matter.
    EXPECT_EQ(
        std::set<std::string_view>(names.begin(), names.end()),
        (std::set<std::string_view>{"icao", "ala-lc", "gost-52535", "gost-7034", "gost-16876"}));
    for (const auto& [scheme, letters] : reference) {
        SCOPED_TRACE(scheme);
        const auto table = transliterationTable(scheme);
        ASSERT_TRUE(table.has_value());
        // Russian has 33 letters, in capital and small form. The count catches a reference file
        // that lost lines, which would otherwise just test less.
        EXPECT_EQ(letters.size(), 66u);
        std::set<unsigned char> written;
        for (const Letter& letter : letters) {
            SCOPED_TRACE(static_cast<int>(letter.byte));
            EXPECT_EQ(table->entries[letter.byte], letter.latin);
            EXPECT_EQ(table->cells[letter.byte], letter.latin);
            // Remembers the bytes checked here, so that the loop below compares the others with
            // the identity.
            written.insert(letter.byte);
        }
        // Everything else, Ukrainian letters and byte 0 too, is the Identity set.
        const SubstitutionTable identity = identityTable();
        for (int b = 0; b < 256; ++b) {
            if (written.count(static_cast<unsigned char>(b)) != 0)
                continue;
            SCOPED_TRACE(b);
            EXPECT_EQ(table->entries[b], identity.entries[b]);
        }
    }
}

TEST(Transliteration, KnowsOnlyItsSchemes) {
    // Names match exactly: other case, a trailing space or the bare start of a name finds nothing.
    for (const char* name : {"", "ICAO", "icao ", "iso-9", "gost"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(transliterationTable(name).has_value());
    }
}

} // namespace
