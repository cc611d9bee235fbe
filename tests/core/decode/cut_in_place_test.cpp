/*
 * Checks the size arithmetic and the cutting of text where it stands against wrapLines, whose
 * output is the expected result. The tests keep the uncut content beside the cut text: each change
 * is made to both, and the content is then cut afresh for comparison.
 */
#include "core/decode/cut_in_place.hpp"
#include "core/decode/decode.hpp"
#include "support/kernel_tests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vexlora;

namespace {

// Width 0 means uncut, so the content comes back as it is. Otherwise the last short line gets a
// break too: "abc" at width 2 becomes "ab\r\nc\r\n".
[[nodiscard]] std::string cut(const std::string& content, std::size_t width) {
    return width == 0 ? content : wrapLines(content, static_cast<std::int32_t>(width));
}

// Letters and line breaks, which a cut may fall between.
[[nodiscard]] std::string randomText(std::mt19937& random, std::size_t size) {
    return test::randomText(random, size, "ab\r\ncd");
}

TEST(CutInPlace, SizesOfACutTextAndOfItsContent) {
    for (const std::size_t width : {0, 1, 2, 7, 80})
        for (std::size_t content = 0; content < 200; ++content) {
            SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(content));
            const std::size_t size = cut(std::string(content, 'x'), width).size();
            // For example, 8 bytes at width 7 make two lines with two bytes of break each, 12 in
            // all, and 12 must lead back to 8.
            EXPECT_EQ(cutSize(content, width), size);
            EXPECT_EQ(contentSize(size, width), content);
        }
}

TEST(CutInPlace, ACutAtAnotherWidthIsTheOneWrapLinesMakes) {
    std::mt19937 random(3);
    const std::size_t widths[] = {0, 1, 2, 3, 15, 16, 17, 80, 1000};
    for (const std::size_t size : {0, 1, 5, 16, 17, 160, 3001})
        for (const std::size_t from : widths)
            for (const std::size_t to : widths) {
                SCOPED_TRACE(std::to_string(size) + " bytes from width " + std::to_string(from) +
                             " to " + std::to_string(to));
                const std::string content = randomText(random, size);
                TextMemory text(cut(content, from));
                recutInPlace(text, from, to);
                EXPECT_EQ(text.view(), cut(content, to));
            }
}

TEST(CutInPlace, ASpliceCutsWhatFollowsAnew) {
    std::mt19937 random(5);
    for (const std::size_t width : {1, 2, 3, 16, 17, 80}) {
        std::string content = randomText(random, 500);
        // In a block, as the output pane keeps a decoded text.
        TextMemory text;
        const std::string first = cut(content, width);
        std::copy(first.begin(), first.end(), text.reserveBlock(first.size()));
        // The bytes go into the reserved block first; setSize then makes them the text.
        text.setSize(first.size());
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE("width " + std::to_string(width) + ", round " + std::to_string(round));
            // The position counts content bytes without the breaks, and may equal the size, where
            // nothing can be removed and the splice appends.
            const std::size_t at = random() % (content.size() + 1);
            const std::size_t removed = std::min<std::size_t>(random() % 40, content.size() - at);
            const std::string inserted = randomText(random, random() % (round % 3 == 0 ? 90 : 4));
            // A copy, because the splice overwrites the text that the last checks compare with.
            const std::string before(text.view());
            content.replace(at, removed, inserted);
            spliceInPlace(text, width, at, removed, inserted);
            const std::size_t from = pieceStart(at, width);
            ASSERT_EQ(text.view(), cut(content, width));
            // Nothing before the line that holds the splice changed.
            ASSERT_LE(from, std::min(before.size(), text.size()));
            ASSERT_EQ(text.view().substr(0, from), before.substr(0, from));
            // Each full line takes its width plus CR LF, so at width 16 lines start at 0, 18, 36
            // and so on.
            ASSERT_EQ(from % (width + 2), 0u);
        }
    }
}

} // namespace
