/*
 * Pins the Windows-1251 text helpers to values worked out by hand: number parsing, case mapping,
 * and conversion to and from Unicode and UTF-8. The case and code page tests walk all 256 byte
 * values to check a property, such as a round trip, and also fix single values, since a wrong
 * table can still agree with itself. The tests share no state and can run in any order.
 */
#include "core/ansi.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace vexlora;

namespace {

struct NumberCase {
    const char* text;
    std::int32_t expected;
};

// A number is leading spaces and tabs, one optional sign, one optional base mark ($ for 16, % for
// 2), then digits up to the first character that is none in that base. Without a digit there the
// result is 0, so "- 5", "--5" and "\n5" all give 0. Larger values wrap: 4294967297 is 2^32 + 1
// and gives 1.
TEST(ParseNumber, ReadsTheLeadingNumber) {
    const NumberCase cases[] = {
        {"0032", 32},       {" \t 5", 5},         {"5x", 5},          {"$10", 16},
        {"-$10", -16},      {"$fF", 255},         {"%101", 5},        {"-%11", -3},
        {"+7", 7},          {"-05", -5},          {"- 5", 0},         {"+ 5", 0},
        {"abc", 0},         {"", 0},              {"$", 0},           {"%2", 0},
        {"$g", 0},          {"--5", 0},           {"12\xB3" "4", 12}, {"\xB9" "5", 0},
        {"2147483647", 2147483647},               {"2147483648", -2147483647 - 1},
        {"4294967297", 1},  {"-2147483648", -2147483647 - 1},
        // Past 64 bits the value wraps; only its low 32 bits count.
        {"18446744073709551617", 1},              {"$FFFFFFFFFFFFFFFF01", -255},
        {"\n5", 0},         {"5 6", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumber(c.text), c.expected);
    }
}

TEST(CaseMapping, Has73PairsThatAreInverse) {
    int pairs = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char upper = toUpperAnsi(byte);
        const unsigned char lower = toLowerAnsi(byte);
        // A byte is a small letter, a capital, or caseless; never both.
        EXPECT_TRUE(upper == byte || lower == byte);
        // Counting from the small letter's side takes each pair once: 26 Latin, 32 from 0xC0..0xDF
        // and 15 scattered ones make the 73.
        if (upper != byte) {
            ++pairs;
            EXPECT_EQ(toLowerAnsi(upper), byte);
        }
        if (lower != byte) {
            EXPECT_EQ(toUpperAnsi(lower), byte);
        }
    }
    EXPECT_EQ(pairs, 73);
}

TEST(CaseMapping, KnownPairsAndCaselessBytes) {
    const std::pair<unsigned char, unsigned char> pairs[] = {
        {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8}, {0x80, 0x90},
        {0x81, 0x83}, {0x8A, 0x9A}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    for (const auto& [capital, small] : pairs) {
        SCOPED_TRACE(static_cast<int>(capital));
        EXPECT_EQ(toLowerAnsi(capital), small);
        EXPECT_EQ(toUpperAnsi(small), capital);
    }
    for (const unsigned char caseless : {0x00, 0x40, 0x5B, 0x98, 0xB5, 0xB9, 0xA0, 0x7F}) {
        SCOPED_TRACE(static_cast<int>(caseless));
        EXPECT_EQ(toLowerAnsi(caseless), caseless);
        EXPECT_EQ(toUpperAnsi(caseless), caseless);
    }
    EXPECT_EQ(lowerCased("\xCF\xD0\xC8\xC2\xC5\xD2 WORLD"), "\xEF\xF0\xE8\xE2\xE5\xF2 world");
}

TEST(CodePage, EveryByteRoundTripsThroughUnicode) {
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char16_t u = kCp1251ToUnicode[b];
        EXPECT_TRUE(seen.insert(u).second) << "two bytes share a character";
        EXPECT_EQ(unicodeToCp1251(u), b);
    }
    // Windows-1251 assigns no character to 0x98; mapping it to U+0098 keeps the table one to one,
    // which the round trip above needs.
    EXPECT_EQ(kCp1251ToUnicode[0x98], u'\u0098');
    EXPECT_EQ(kCp1251ToUnicode[0xB9], u'\u2116');
    EXPECT_EQ(unicodeToCp1251(U'\u00E9'), -1);
    EXPECT_EQ(unicodeToCp1251(U'\U0001F600'), -1);
}

TEST(CodePage, Utf8ConversionAtTheEdges) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
    EXPECT_EQ(cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");

    // A well-formed character outside the code page costs one "?" as a whole, ill-formed input one
    // per byte: the four-byte emoji gives one, the three-byte surrogate three.
    const std::pair<std::string, std::string> cases[] = {
        {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"caf\xC3\xA9", "caf?"},          // é is not in the code page
        {"\xF0\x9F\x98\x80!", "?!"},      // nor is an emoji
        {"\xFF", "?"},                    // not UTF-8 at all
        {"\xD0", "?"},                    // truncated sequence
        {"\xC0\xAF", "??"},               // overlong form
        {"\xED\xA0\x80", "???"},          // surrogate
        {"a\x00" "b", "a\x00" "b"},
    };
    for (const auto& [utf8, ansi] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(utf8ToCp1251(utf8), ansi);
    }
}

} // namespace
