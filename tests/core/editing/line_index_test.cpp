/*
 * Checks the index of line starts against lists written by hand and against a second index rebuilt
 * from the same bytes. An edit goes to the GapBuffer first and to the index after it, because
 * replaced and tailReplaced are handed the text as it has become. An index may also stand for a
 * text cut into pieces of one width, and must then answer as a plain one does.
 */
#include "core/editing/line_index.hpp"

#include "core/decode/decode.hpp"

#include "support/kernel_tests.hpp"
#include "support/line_starts_of.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vexlora {
namespace {

TEST(LineIndex, EveryKindOfBreakEndsALineAndCrLfIsOne) {
    struct Case {
        std::string text;
        std::vector<std::size_t> starts;
    };
    // A text that ends in a break has one more, empty line, so its last start equals its size:
    // "a\r" gives 0 and 2. In the first of the block cases the CR is byte 15 and the LF byte 16, a
    // pair split between two blocks.
    const std::vector<Case> cases = {
        {"", {0}},
        {"abc", {0}},
        {"a\r\nb", {0, 3}},
        {"a\nb", {0, 2}},
        {"a\rb", {0, 2}},
        {"a\r", {0, 2}},
        {"\r\n", {0, 2}},
        {"\n\r", {0, 1, 2}},
        {"\r\r\n", {0, 1, 3}},
        {"\r\n\n\r\r", {0, 2, 3, 4, 5}},
        // Breaks on both sides of the 16-byte blocks the scanner looks at.
        {std::string(15, 'x') + "\r\n" + std::string(15, 'y') + "\r", {0, 17, 33}},
        {std::string(16, 'x') + "\n" + std::string(31, 'y') + "\r\n", {0, 17, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        LineIndex index;
        index.rebuild(GapBuffer(c.text));
        EXPECT_EQ(test::lineStartsOf(index), c.starts);
    }
}

TEST(LineIndex, FollowsEditsAsARebuildWould) {
    std::mt19937 random(7);
    const std::string alphabet = "ab\r\n\r\n\t";
    GapBuffer text;
    LineIndex index;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t pos = random() % (text.size() + 1);
        // The range stays within the text: with 10 bytes and pos 4 the remainder is 0 to 6, then
        // divided by 1, 2 or 3 according to the step.
        const std::size_t removed = random() % (text.size() - pos + 1) / (step % 3 + 1);
        std::string inserted(random() % 40, 'x');
        for (char& c : inserted)
            c = alphabet[random() % alphabet.size()];
        text.replace(pos, removed, inserted);
        index.replaced(text, pos, removed, inserted.size());
        LineIndex rebuilt;
        rebuilt.rebuild(text);
        ASSERT_EQ(test::lineStartsOf(index), test::lineStartsOf(rebuilt)) << "step " << step;
        for (std::size_t probe = 0; probe <= text.size(); probe += 7)
            ASSERT_EQ(index.lineOf(probe), rebuilt.lineOf(probe));
    }
}

// Text with every kind of break, some of them cut apart by a cutting into lines.
std::string textWithBreaks(std::mt19937& random, std::size_t size) {
    return test::randomText(random, size, "ab\r\n\r\n\t");
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The positions reach one
// past the end of the text, where both have to agree as well.
void expectSameLines(const LineIndex& index, const LineIndex& expected, std::size_t size) {
    ASSERT_EQ(test::lineStartsOf(index), test::lineStartsOf(expected));
    for (std::size_t pos = 0; pos <= size + 1; ++pos)
        ASSERT_EQ(index.lineOf(pos), expected.lineOf(pos)) << "at " << pos;
}

TEST(LineIndex, ACutTextHasTheLinesOfThePlainIndex) {
    std::mt19937 random(3);
    for (const std::size_t width : {1, 2, 3, 7, 16, 80}) {
        for (const std::size_t size : {0, 1, 5, 16, 81, 400}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(size) + " bytes");
            const GapBuffer text(wrapLines(textWithBreaks(random, size), static_cast<int>(width)));
            LineIndex cut;
            cut.rebuild(text, width);
            LineIndex plain;
            plain.rebuild(text);
            EXPECT_EQ(cut.wrapWidth(), width);
            EXPECT_LE(cut.longestLine(text.size()), width);
            expectSameLines(cut, plain, text.size());
        }
    }
}

TEST(LineIndex, FollowsARewriteOfItsTailAndAChangeOfWidth) {
    std::mt19937 random(5);
    std::string content = textWithBreaks(random, 300);
    std::size_t width = 7;
    GapBuffer text(wrapLines(content, 7));
    LineIndex index;
    index.rebuild(text, width);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A rewrite from the start of a piece at the same width, or a new width from 0.
        const bool newWidth = round % 5 == 0;
        // Rounded up to count a short last piece: 300 bytes at width 7 make 43. A full piece takes
        // width + 2 bytes in the cut text, so piece 3 starts at 27 there and at 21 in content.
        // Width 0 stands for a text not cut at all.
        const std::size_t pieces = width == 0 ? 0 : (content.size() + width - 1) / width;
        const std::size_t piece = newWidth || pieces == 0 ? 0 : random() % pieces;
        const std::size_t from = width == 0 ? 0 : piece * (width + 2);
        content = content.substr(0, piece * width) + textWithBreaks(random, random() % 200);
        if (newWidth)
            width = random() % 4 == 0 ? 0 : 1 + random() % 20;
        const std::string next = width == 0 ? content : wrapLines(content, static_cast<int>(width));
        // Asked while the index still has the lines of the old text; the text is exchanged after
        // it, and then the index is told from where on it differs.
        index.checkTailRoom(from, next.size());
        text = GapBuffer(next);
        index.tailReplaced(text, from, width);
        LineIndex plain;
        plain.rebuild(text);
        EXPECT_EQ(index.wrapWidth(), width);
        expectSameLines(index, plain, text.size());
    }
}

TEST(LineIndex, AnEditOfACutTextSpellsOutItsLines) {
    std::mt19937 random(9);
    GapBuffer text(wrapLines(textWithBreaks(random, 200), 3));
    LineIndex index;
    index.rebuild(text, 3);
    // At width 3 a piece and its break take 5 bytes, so 10 starts the third piece. The edit
    // removes that piece and the first byte of its break, after which the lines no longer follow
    // one width and the index has to report 0.
    text.replace(10, 4, "\r\nq");
    index.replaced(text, 10, 4, 3);
    LineIndex plain;
    plain.rebuild(text);
    EXPECT_EQ(index.wrapWidth(), 0u);
    expectSameLines(index, plain, text.size());
}

TEST(LineIndex, ALargeTextSharedAmongThreadsIsIndexedAsInOnePiece) {
    // Breaks fall on the edges of the threads' parts, a CR LF pair cut apart among them.
    std::string bytes(24u << 20, 'x');
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 4093)
        bytes[at] = "\r\n"[at % 2];
    // Each pair has its CR as the last byte of one eighth and its LF as the first of the next, so
    // a part looked at alone would take the CR for a break of its own.
    for (std::size_t part = 1; part < 8; ++part) {
        const std::size_t edge = bytes.size() * part / 8;
        bytes[edge - 1] = '\r';
        bytes[edge] = '\n';
    }
    GapBuffer text(bytes);
    text.replace(bytes.size() / 3, 0, "\n");
    LineIndex index;
    index.rebuild(text);
    std::vector<std::size_t> expected{0};
    const std::string whole = text.text();
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i] == '\n' ||
            (whole[i] == '\r' && (i + 1 == whole.size() || whole[i + 1] != '\n')))
            expected.push_back(i + 1);
    EXPECT_EQ(test::lineStartsOf(index), expected);
}

} // namespace
} // namespace vexlora
