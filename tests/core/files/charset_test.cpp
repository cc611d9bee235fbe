/*
 * Checks the charset format in both directions: a table of 256 entries is written as lines of a
 * three-digit code, a separator byte and the entry's bytes, and such lines are read back into a
 * table. The writer has to refuse an entry that would not read back the same. The reader has to
 * make something definite of malformed lines, and the same whether it gets a file whole or in
 * pieces. Reading sets the table's cells along with its entries.
 */
#include "core/files/charset.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace vexlora;

namespace {

// The last line must end in CR LF like the others: the next start is taken as end + 2, and with no
// break found npos would wrap round to 1. A lone CR or LF does not split a line here.
std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find("\r\n", start);
        lines.push_back(file.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(WriteCharset, StartUpTableGives256Lines) {
    const std::string file = std::get<AnsiText>(writeCharset(identityTable()));
    ASSERT_EQ(file.substr(file.size() - 2), "\r\n");
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "000={0}");
    // A raw LF or CR would end its line, so codes 10 and 13 are written as marks, which the reader
    // turns back.
    EXPECT_EQ(lines[10], "010=[10]");
    EXPECT_EQ(lines[13], "013=[13]");
    EXPECT_EQ(lines[32], "032= ");
    EXPECT_EQ(lines[65], "065=A");
    EXPECT_EQ(lines[255], "255=\xFF");
}

TEST(WriteCharset, LowerLayoutWritesCyrillicSmallLetters) {
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, true);
    // Lines come in code order, so the index is the code.
    EXPECT_EQ(linesOf(std::get<AnsiText>(writeCharset(table)))[97], "097=\xE0");
}

TEST(Charset, SaveThenOpenRestoresEveryEntry) {
    std::mt19937 random(1251);
    for (int round = 0; round < 20; ++round) {
        SubstitutionTable saved;
        for (int c = 0; c < 256; ++c) {
            std::string entry;
            const int length = static_cast<int>(random() % 5);
            for (int i = 0; i < length; ++i) {
                // Any byte but the ones that end a line.
                char b;
                do
                    b = static_cast<char>(random() % 256);
                while (b == '\r' || b == '\n' || b == '\0');
                entry += b;
            }
            setEntry(saved, static_cast<unsigned char>(c), entry);
        }
        // A break byte can be saved only as the whole entry of its own code, so the random entries
        // hold none and these two are set apart.
        setEntry(saved, 10, "\n");
        setEntry(saved, 13, "\r");
        SubstitutionTable loaded;
        readCharset(loaded, std::get<AnsiText>(writeCharset(saved)));
        for (int c = 0; c < 256; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(loaded.entries[c], saved.entries[c]);
            EXPECT_EQ(loaded.cells[c], saved.entries[c]);
        }
    }
}

TEST(WriteCharset, RefusesEntriesTheFileWouldNotGiveBack) {
    using namespace std::string_literals;
    // Refused are entries whose NUL, LF or CR would end the line, and a mark at its own code,
    // since "[10]" at 10 would come back as LF. A break alone passes only at its own code, so CR
    // at 10 is refused too.
    const std::pair<int, std::string> unwritable[] = {
        {65, "a\nb"}, {65, "a\rb"}, {65, "a\0b"s}, {65, "\n"},   {66, "\r"},   {0, "\0"s},
        {10, "\r"},   {13, "\n"},   {10, "\r\n"},  {10, "[10]"}, {13, "[13]"}, {255, "x\n"},
    };
    for (const auto& [code, entry] : unwritable) {
        SCOPED_TRACE(code);
        SCOPED_TRACE(entry);
        SubstitutionTable table = identityTable();
        setEntry(table, static_cast<unsigned char>(code), entry);
        // The first such entry is the one reported.
        setEntry(table, 255, code == 255 ? entry : "y\n");
        EXPECT_EQ(writeCharset(table), (std::variant<AnsiText, UnwritableEntry>(
                                           UnwritableEntry{static_cast<unsigned char>(code)})));
    }
    // What reads back as it was written.
    const std::pair<int, std::string> writable[] = {
        {10, "\n"}, {13, "\r"}, {10, "[13]"}, {13, "[10]"}, {65, "[10]"}, {65, "\x98\x7F"},
    };
    // A mark stands for a break only at its own code: "[13]" at 10 and "[10]" at 65 stay four
    // plain bytes.
    for (const auto& [code, entry] : writable) {
        SCOPED_TRACE(code);
        SubstitutionTable table = identityTable();
        setEntry(table, static_cast<unsigned char>(code), entry);
        const auto file = writeCharset(table);
        ASSERT_TRUE(std::holds_alternative<AnsiText>(file));
        SubstitutionTable loaded;
        readCharset(loaded, std::get<AnsiText>(file));
        EXPECT_EQ(loaded.entries, table.entries);
    }
}

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<std::pair<int, std::string>> changed; // every other entry keeps "#"
};

TEST(ReadCharset, OddLines) {
    using namespace std::string_literals;
    // The code is read from the first three bytes, the fourth is skipped and the text starts at
    // the fifth. So "0655=x" gives 65 the text "=x", while " 7=x" has " 7=" for its number, which
    // is none, and empties entry 0. A code outside 0 to 255 changes nothing.
    const ReadCase cases[] = {
        {"single line", "065=Zz", {{65, "Zz"}}},
        {"LF restored only for code 10", "010=[10]\r\n013=[10]\r\n", {{10, "\n"}, {13, "[10]"}}},
        {"CR restored only for code 13", "013=[13]\r\n010=[13]", {{13, "\r"}, {10, "[13]"}}},
        {"out of range", "300=x\r\n-05=x\r\n256=y", {}},
        {"no number", "abc", {{0, ""}}},
        {"number from the first three bytes", " 7=x", {{7, ""}}},
        {"byte 4 never examined", "0659Q\r\n066", {{65, "Q"}, {66, ""}}},
        {"hexadecimal code", "$4A=h", {{0x4A, "h"}}},
        {"binary code", "%11=b", {{3, "b"}}},
        {"number cut at three bytes", "0655=x", {{65, "=x"}}},
        {"later lines win", "065=a\r\n065=b", {{65, "b"}}},
        {"lone LF and lone CR end lines", "065=a\n066=b\r067=c", {{65, "a"}, {66, "b"}, {67, "c"}}},
        {"blank line is code 0", "065=a\r\n\r\n066=b\r\n", {{65, "a"}, {0, ""}, {66, "b"}}},
        {"NUL ends a line",
         "065=a\0"
         "066=b"s,
         {{65, "a"}, {66, "b"}}},
        {"final lone CR", "065=a\r", {{65, "a"}}},
        {"empty file", "", {}},
        {"only a break", "\r\n", {{0, ""}}},
        {"CR CR is two breaks", "065=a\r\r066=b", {{65, "a"}, {0, ""}, {66, "b"}}},
        {"short entry line", "065=", {{65, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with "#" so that an entry emptied by a line differs from one no line has touched.
        SubstitutionTable table;
        for (int code = 0; code < 256; ++code)
            setEntry(table, static_cast<unsigned char>(code), "#");
        readCharset(table, c.file);
        for (int code = 0; code < 256; ++code) {
            std::string expected = "#";
            for (const auto& [changedCode, text] : c.changed)
                if (changedCode == code)
                    expected = text;
            EXPECT_EQ(table.entries[code], expected) << "code " << code;
            EXPECT_EQ(table.cells[code], expected) << "cell " << code;
        }
    }
}

TEST(CharsetReader, PiecesCutAnywhereReadAsTheWholeFile) {
    using namespace std::string_literals;
    const std::string files[] = {
        "065=a\r\n066=bb\r\n067=ccc",
        "010=[10]\r\n013=[13]\r\n013=[10]",
        "065=a\r\r\n\n\0\0"
        "066=b\r"s,
        "\r\n\r\n065=x\r\n\0"s,
        "0655=x\n 7=y\r$4A=h\r\n300=z\r\nabc",
        std::string(3, '\0') + "065=" + std::string(5000, 'q') + "\r\n066=",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(::testing::PrintToString(file.substr(0, 40)));
        SubstitutionTable whole = identityTable();
        readCharset(whole, file);
        // Every cut into two pieces and into three, an empty piece included.
        for (std::size_t first = 0; first <= file.size(); first += file.size() > 100 ? 97 : 1) {
            // The three values give an empty middle piece, a cut halfway through the rest, and an
            // empty last piece. The long file has 5013 bytes and gets 52 values of first instead
            // of 5014.
            for (const std::size_t second : {first, (first + file.size()) / 2, file.size()}) {
                // A cut may fall within a code, a mark or a CR LF pair, so the reader has to carry
                // an unfinished line over. An LF opening a piece after a CR belongs to that pair;
                // taken for a blank line it would empty entry 0. finish ends a last line that has
                // no break, such as "067=ccc".
                CharsetReader reader;
                reader.feed(std::string_view(file).substr(0, first));
                reader.feed(std::string_view(file).substr(first, second - first));
                reader.feed(std::string_view(file).substr(second));
                reader.finish();
                SubstitutionTable pieces = identityTable();
                reader.applyTo(pieces);
                ASSERT_EQ(pieces.entries, whole.entries) << "cut at " << first << ", " << second;
                ASSERT_EQ(pieces.cells, whole.entries);
            }
        }
        // A byte at a time, told a size (the room it gives a long line changes nothing).
        CharsetReader reader;
        // Half the true size, so the hint is one that falls short.
        reader.expect(file.size() / 2);
        for (const char c : file)
            reader.feed(std::string_view(&c, 1));
        reader.finish();
        SubstitutionTable bytes = identityTable();
        reader.applyTo(bytes);
        EXPECT_EQ(bytes.entries, whole.entries);
    }
}

// The extension counts only with its dot: "charset" becomes "charset.charset". A name that has it
// in another case comes back in its own spelling.
TEST(CharsetExtension, AppendedUnlessPresentInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"table", "table.charset"},
        {"table.txt", "table.txt.charset"},
        {"TABLE.CHARSET", "TABLE.CHARSET"},
        {"names.CharSet", "names.CharSet"},
        {"/home/user/\xD0\xBD.charset", "/home/user/\xD0\xBD.charset"},
        {"charset", "charset.charset"},
        {"", ".charset"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(withCharsetExtension(name), expected) << name;
}

} // namespace
