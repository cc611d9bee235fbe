/*
 * Checks decoding and line wrapping on small cases with written-out results, and checks that
 * different routes to one text agree: input in two pieces against input in one, and a LineWrapper
 * fed piece by piece against wrapLines. A wrapper takes its pieces in order and needs finish after
 * the last.
 */
#include "core/decode/decode.hpp"

#include <gtest/gtest.h>

#include <climits>

using namespace vexlora;

namespace {

TEST(DecodeText, ConcatenatesEntries) {
    SubstitutionTable table = identityTable();
    EXPECT_EQ(decodeText(table, ""), "");
    // The explicit length keeps the NUL, where a plain literal would end; the identity table turns
    // it into the three bytes "{0}".
    EXPECT_EQ(decodeText(table, std::string_view("A\0B", 3)), "A{0}B");
    setEntry(table, 'x', "");
    setEntry(table, 'y', "long entry");
    EXPECT_EQ(decodeText(table, "xyxy"), "long entrylong entry");
    EXPECT_EQ(decodeText(table, "xxx"), "");
}

// As the window refreshes: the text kept around a pane's gap, decoded into the old output's
// memory, which a large text is written into where it stands, whatever it held before.
TEST(DecodeText, IntoMemoryWithRoomMakesTheTextWhereItStands) {
    SubstitutionTable table = identityTable();
    setEntry(table, 'e', "[e]");
    std::string input;
    while (input.size() < (std::size_t{5} << 20))
        input += "one line of the text\r\n";
    // Lines are 22 bytes long, so this split falls 13 bytes into one, after the "t" of "the": the
    // pieces must join in mid-word.
    const std::string_view front = std::string_view(input).substr(0, 1000001);
    const std::string_view back = std::string_view(input).substr(1000001);
    const AnsiText expected = decodeText(table, input);
    TextMemory memory(std::string("the text before"));
    decodeText(table, front, back, memory);
    EXPECT_TRUE(memory.view() == expected);
    // Taken after the first large decode. The short text in between must not cost the memory its
    // room, or the second large decode would land at another address.
    const char* const block = memory.data();
    decodeText(table, "short", {}, memory);
    EXPECT_EQ(memory.view(), "short");
    decodeText(table, front, back, memory);
    EXPECT_TRUE(memory.view() == expected);
    EXPECT_EQ(memory.data(), block);
}

TEST(DecodeText, AppendKeepsWhatIsThere) {
    const SubstitutionTable table = identityTable();
    AnsiText out = "head:";
    decodeAppend(table, "abc", out);
    EXPECT_EQ(out, "head:abc");
}

struct WrapCase {
    std::string text;
    std::int32_t width;
    std::string expected;
};

TEST(WrapLines, CutsIntoPiecesEachEndingWithCrLf) {
    // Breaks already in the text count as ordinary bytes: "ab\r\ncd" at width 4 fills its first
    // line with "ab\r\n" and gets another break after it. A text that ends on a full line gets no
    // empty line after it.
    const WrapCase cases[] = {
        {"", 1, ""},
        {"", 80, ""},
        {"abcd", 3, "abc\r\nd\r\n"},
        {"abcdef", 3, "abc\r\ndef\r\n"},
        {"x", 1, "x\r\n"},
        {"xyz", 1, "x\r\ny\r\nz\r\n"},
        {"ab\r\ncd", 4, "ab\r\n\r\ncd\r\n"},
        {"ab\r\ncd", 3, "ab\r\r\n\ncd\r\n"}, // a cut may fall between CR and LF
        {"abc", 3, "abc\r\n"},
        {"abc", INT_MAX, "abc\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
        EXPECT_EQ(wrapLines(c.text, c.width), c.expected);
    }
}

TEST(LineWrapper, PiecesGiveTheSameResultAsOneText) {
    const std::string text = "The quick brown fox jumps over the lazy dog, twice over.";
    // The text has 56 bytes, so the widths around that leave one byte over, fit exactly and fall
    // one short.
    for (const std::int32_t width : {1, 2, 7, 16, 55, 56, 57, INT_MAX}) {
        const std::string whole = wrapLines(text, width);
        for (std::size_t piece = 1; piece <= text.size(); ++piece) {
            SCOPED_TRACE(std::to_string(width) + " in pieces of " + std::to_string(piece));
            // A new wrapper for each piece size, since it carries its place in the line from one
            // feed to the next.
            LineWrapper wrapper(width);
            AnsiText out;
            for (std::size_t at = 0; at < text.size(); at += piece)
                wrapper.feed(std::string_view(text).substr(at, piece), out);
            wrapper.finish(out);
            EXPECT_EQ(out, whole);
        }
    }
}

} // namespace
