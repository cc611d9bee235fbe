/*
 * Checks the parsing of a line width and the two ways of capitalising text, by sentences and by
 * words. Fixed inputs are compared with fixed results, and the streaming form is then held to the
 * results of the one-call functions.
 */
#include "core/tools/tools.hpp"

#include <gtest/gtest.h>

using namespace vexlora;

namespace {

TEST(SplitWidth, ReadsTheAnswer) {
    // Leading blanks are skipped and a tail after the digits is ignored. A prefix picks the base:
    // "$10" is 16 and "%11" is 3. Zero, negative numbers and values above 2147483647 give no
    // width.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0032", 32}, {" 5", 5},  {"5x", 5},          {"$10", 16},           {"1", 1},
        {"", {}},     {"0", {}},  {"abc", {}},        {"-3", {}},            {"2147483648", {}},
        {"%11", 3},   {"\t7", 7}, {"2147483647", 2147483647},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(parseSplitWidth(answer), expected) << answer;
}

TEST(CapitaliseSentences, RaisesAfterFullStopAndExclamation) {
    // The first byte after a stop that is not a space uses up the raise, even if it has no
    // capital. So in "end.\r\nnext" the carriage return takes it and "next" stays small.
    const std::pair<std::string, std::string> cases[] = {
        {"HELLO. wORLD! ok", "Hello. World! Ok"},
        {"end.\r\nnext", "End.\r\nnext"},
        {"a...b", "A...B"},
        {"  leading", "  Leading"},
        {"1st. 2nd", "1st. 2nd"},
        {"\xCF\xD0\xC8\xC2\xC5\xD2. \xCC\xC8\xD0", "\xCF\xF0\xE8\xE2\xE5\xF2. \xCC\xE8\xF0"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(capitaliseSentences(text), expected) << text;
}

TEST(CapitaliseWords, DropsSpacesAndRaisesWhatFollows) {
    // Only the space counts as a gap here: tabs and line breaks stay in the text and raise
    // nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"hello  big world", "HelloBigWorld"},
        {"\xCF\xD0\xC8\xC2\xC5\xD2 \xCC\xC8\xD0", "\xCF\xF0\xE8\xE2\xE5\xF2\xCC\xE8\xF0"},
        {"a\tb\r\nc", "A\tb\r\nc"},
        {" x", "X"},
        {"tail ", "Tail"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(capitaliseWords(text), expected) << text;
}

TEST(Capitaliser, PiecesGiveTheSameResultAsOneText) {
    const std::string text = "ONE. two!  THREE four.five ";
    for (const CapsMode mode : {CapsMode::Sentences, CapsMode::Words}) {
        const std::string whole =
            mode == CapsMode::Sentences ? capitaliseSentences(text) : capitaliseWords(text);
        // Both ends are included, so one piece may be empty. A cut just after a stop or among
        // spaces shows that the pending raise passes from one call to the next.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE(cut);
            Capitaliser caps(mode);
            AnsiText out;
            caps.feed(std::string_view(text).substr(0, cut), out);
            caps.feed(std::string_view(text).substr(cut), out);
            EXPECT_EQ(out, whole);
        }
    }
}

} // namespace
