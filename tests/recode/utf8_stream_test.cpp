#include "core/ansi/utf8_stream.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace vexlora;

namespace {

// Converts text cut before every position whose bit is set in `cuts`, carrying what
// Windows-1251 lacks in `carried` when given.
AnsiText convertCut(std::string_view text, unsigned cuts, std::deque<char32_t>* carried = nullptr) {
    Utf8Decoder decoder = carried != nullptr ? Utf8Decoder(*carried) : Utf8Decoder();
    AnsiText out;
    std::size_t start = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (cuts & (1u << (i - 1))) {
            decoder.feed(text.substr(start, i - start), out);
            start = i;
        }
    }
    decoder.feed(text.substr(start), out);
    decoder.finish(out);
    return out;
}

// Every string of four bytes drawn from leads, continuations, ASCII and bytes
// that are never UTF-8, cut in every possible way, converts as it does whole.
TEST(Utf8Decoder, CutsNeverChangeTheResult) {
    const unsigned char alphabet[] = {0x41, 0x80, 0x90, 0xA0, 0xBF, 0xC1, 0xC2,
                                      0xD0, 0xE0, 0xE2, 0xED, 0xF0, 0xF4, 0xF5};
    constexpr std::size_t n = sizeof alphabet;
    for (std::size_t code = 0; code < n * n * n * n; ++code) {
        std::string text;
        for (std::size_t k = 0, rest = code; k < 4; ++k, rest /= n)
            text += static_cast<char>(alphabet[rest % n]);
        const AnsiText whole = utf8ToCp1251(text);
        AnsiText wholeCarrying;
        std::deque<char32_t> wholeCarried;
        appendUtf8AsCp1251(text, true, wholeCarrying, nullptr, &wholeCarried);
        for (unsigned cuts = 0; cuts < 8; ++cuts) {
            ASSERT_EQ(convertCut(text, cuts), whole)
                << "bytes " << ::testing::PrintToString(text) << " cuts " << cuts;
            std::deque<char32_t> carried;
            ASSERT_EQ(convertCut(text, cuts, &carried), wholeCarrying)
                << "carrying bytes " << ::testing::PrintToString(text) << " cuts " << cuts;
            ASSERT_EQ(carried, wholeCarried)
                << "carrying bytes " << ::testing::PrintToString(text) << " cuts " << cuts;
        }
    }
}

struct StreamCase {
    std::vector<std::string> pieces;
    const char* expected;
};

TEST(Utf8Decoder, CarriesWhatWindows1251LacksOnTheByteItLeavesUndefined) {
    std::deque<char32_t> carried;
    Utf8Decoder decoder(carried);
    AnsiText out;
    // U+0098 too, as nothing else may stand on that byte; malformed bytes stay lost.
    for (const std::string piece : {"п→", "\xF0\x9F", "\x98\x80\xC2", "\x98ő\xFF", "\xE6"})
        decoder.feed(piece, out);
    decoder.finish(out);
    EXPECT_EQ(out, "\xEF\x98\x98\x98\x98??");
    EXPECT_EQ(carried, (std::deque<char32_t>{U'→', U'😀', U'\u0098', U'ő'}));
    EXPECT_EQ(decoder.lost(), 2u);
}

TEST(Utf8Decoder, HoldsBackOnlyUnfinishedCharacters) {
    const StreamCase cases[] = {
        {{"\xD0", "\xBF"}, "\xEF"},         // п split after its lead
        {{"\xE2\x82", "\xAC"}, "\x88"},     // € split inside
        {{"\xE2", "\x82", "\xAC"}, "\x88"}, // € one byte at a time
        {{"\xF0\x9F", "\x98\x80"}, "?"},    // a 4-byte character Windows-1251 lacks
        {{"\xD0"}, "?"},                    // unfinished at the end
        {{"\xE2\x82"}, "??"},               // two bytes of a three-byte form
        {{"\xD0", "A"}, "?A"},              // a lead followed by ASCII
        {{"a", "", "b"}, "ab"},             // empty pieces change nothing
        {{"\xC2\x98"}, "\x98"},             // U+0098 round-trips
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pieces));
        Utf8Decoder decoder;
        AnsiText out;
        for (const std::string& piece : c.pieces)
            decoder.feed(piece, out);
        decoder.finish(out);
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace
