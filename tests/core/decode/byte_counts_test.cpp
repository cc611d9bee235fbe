/*
 * Keeps a ByteCounts in step with a text through 300 random replacements and checks its answers
 * against sums taken from the text itself. In each round the text is edited first, then the counts
 * hear of the edit through the new text in two pieces, then of changed entry lengths, and the
 * checks come last.
 */
#include "core/decode/byte_counts.hpp"
#include "support/kernel_tests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vexlora;

namespace {

constexpr std::string_view kAlphabet = "ab\r\ncd";

TEST(ByteCounts, KnowTheDecodedSizeAndOffsetsThroughEdits) {
    std::mt19937 random(7);
    EntryLengths lengths{};
    // Lengths run from 0 to 3, so the alphabet mixes them: 'a' (97) decodes to 1 byte, 'b' to 2,
    // 'c' to 3 and 'd' (100) to none.
    for (std::size_t b = 0; b < 256; ++b)
        lengths[b] = b % 4;
    std::string text = test::randomText(random, 300000, kAlphabet);
    ByteCounts counts;
    counts.count(text, {}, lengths);
    const auto decodedOf = [&lengths](std::string_view bytes) {
        std::uint64_t size = 0;
        for (const char c : bytes)
            size += lengths[static_cast<unsigned char>(c)];
        return size;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t pos = random() % (text.size() + 1);
        const std::size_t removed =
            std::min<std::size_t>(round % 50 == 0 ? 200000 : random() % 100, text.size() - pos);
        const std::string inserted =
            test::randomText(random, round % 40 == 0 ? 150000 : random() % 70, kAlphabet);
        text.replace(pos, removed, inserted);
        // The text in two pieces, as a pane holds it around its gap.
        const std::size_t split = random() % (text.size() + 1);
        const std::string_view front = std::string_view(text).substr(0, split);
        const std::string_view back = std::string_view(text).substr(split);
        counts.replaced(front, back, pos, removed, inserted.size());
        if (round % 30 == 0) {
            lengths[static_cast<unsigned char>("abcd\r\n"[round % 6])] += 3;
            // decodedOf reads the same array by reference, so the expected sizes follow the change
            // at once, while the counts need this call.
            counts.setLengths(lengths);
        }
        ASSERT_EQ(counts.size(), text.size());
        ASSERT_EQ(counts.decodedSize(), decodedOf(text));
        for (const std::size_t probe : {std::size_t{0}, pos, text.size() / 3, text.size()})
            ASSERT_EQ(counts.decodedOffset(front, back, probe),
                      decodedOf(std::string_view(text).substr(0, probe)));
        ASSERT_EQ(counts.totals()['a'],
                  static_cast<std::uint64_t>(std::count(text.begin(), text.end(), 'a')));
    }
}

} // namespace
