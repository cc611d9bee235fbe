/*
 * Checks the Windows-1251 helpers in two ways: against fixed values, and against a slow second
 * implementation on random text. utf8Of encodes one code point and referenceFromUtf8 decodes a
 * whole text, using utf8Of to recognise overlong forms; both take the code page itself from the
 * library, so the fixed cases and the round trip over all 256 bytes are what vouch for that table.
 * randomUtf8 mixes sound and broken UTF-8 for the decoding tests, the last of which cuts each text
 * at every offset and converts it in two calls. Each random test seeds its own generator, so no
 * test depends on another.
 */
#include "core/ansi/ansi.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace vexlora;

namespace {

struct NumberCase {
    const char* text;
    std::int32_t expected;
};

TEST(ParseNumber, ReadsTheLeadingNumber) {
    // The least 32-bit value is spelled -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus applies. "12\xB3" "4" is two literals because a hex escape swallows every
    // hex digit that follows it.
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
    // No single offset links the cases: 'A' and 0xC0 lie 0x20 below their small letters, 0x80 and
    // 0x8A lie 0x10 below, 0x81 two below and 0xA1 one.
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
    // 0x40 and 0x5B are the neighbours of 'A' and 'Z', where a range check off by one would show.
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
        // The result is an int, so -1 for "not in the code page" cannot be mistaken for byte 0xFF.
        EXPECT_EQ(unicodeToCp1251(u), b);
    }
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

// UTF-8 of one code point, written from the encoding rules.
std::string utf8Of(char32_t u) {
    std::string out;
    // The size of u picks the length, which makes the result the shortest form. U+2116 takes three
    // bytes: 0x2116 >> 12 is 2, giving E2, then the six-bit groups 0x04 and 0x16 give 84 and 96.
    // Surrogates are encoded like other values; referenceFromUtf8 rejects them itself.
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// The decoding rules one byte at a time: a lead byte with the right number of
// continuation bytes, shortest form, no surrogate, at most U+10FFFF, else "?" for the
// lead byte alone.
std::string referenceFromUtf8(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up only values past
        // U+10FFFF, so they get 0, as continuation bytes do.
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for lengths 2 to 4. A one-byte
        // character is taken whole, since 0x7F >> 1 would drop its top bit.
        char32_t u = length == 1 ? lead : lead & (0x7F >> length);
        // Must come before the loop, which reads text[i + k] without a bounds check of its own.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = next >= 0x80 && next < 0xC0;
            u = u << 6 | (next & 0x3F);
        }
        // Encoding u again exposes overlong forms: E0 80 AF decodes to 0x2F, which utf8Of writes
        // in one byte, not three.
        valid = valid && utf8Of(u).size() == length && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
        if (!valid) {
            out += '?';
            // Moving on by one byte lets what follows a bad lead be read afresh: D0 41 gives "?A",
            // not "?".
            ++i;
            continue;
        }
        const int byte = unicodeToCp1251(u);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

// Pieces of UTF-8 as texts hold them and as broken files do: ASCII runs, characters of
// each length (in the code page and outside it), cut characters, stray continuation
// bytes, overlong forms, surrogates and bytes that are never UTF-8.
std::string randomUtf8(std::mt19937& random, std::size_t pieces) {
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out;
    for (std::size_t p = 0; p < pieces; ++p) {
        switch (kind(random)) {
        case 0:
            out += "plain ASCII text, ";
            break;
        case 1:
            out += utf8Of(kCp1251ToUnicode[static_cast<std::size_t>(byte(random))]);
            break;
        case 2:
            out += utf8Of(0x410 + static_cast<char32_t>(byte(random) % 64));
            break;
        case 3:
            // At most 0x80 + 255 * 7 = 0x779, still two bytes long.
            out += utf8Of(0x80 + static_cast<char32_t>(byte(random) * 7));
            break;
        case 4:
            out += utf8Of(0x2000 + static_cast<char32_t>(byte(random) * 3));
            break;
        case 5:
            out += utf8Of(0x1F600 + static_cast<char32_t>(byte(random)));
            break;
        case 6:
            // Leaves E2 84 without its third byte; a continuation byte from the next piece may
            // complete it, which is valid input too.
            out += utf8Of(0x2116).substr(0, 2);
            break;
        case 7:
            out += static_cast<char>(0x80 + byte(random) % 64);
            break;
        case 8:
            out += "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF";
            break;
        // U+D800, then 0x110000, one past the last code point.
        case 9:
            out += "\xED\xA0\x80\xF4\x90\x80\x80";
            break;
        case 10:
            out += static_cast<char>(0xF5 + byte(random) % 11);
            break;
        default:
            out += static_cast<char>(byte(random));
            break;
        }
    }
    return out;
}

TEST(CodePage, Utf8OfEveryByteFollowsTheCodePage) {
    std::mt19937 random(866);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> ascii(0, 127);
    for (std::size_t length = 0; length <= 70; ++length) {
        // Bytes drawn from 0..255 are ASCII only half the time, so long ASCII runs need texts of
        // their own.
        for (const bool asciiOnly : {false, true}) {
            std::string text(length, '\0');
            for (char& c : text)
                c = static_cast<char>(asciiOnly ? ascii(random) : byte(random));
            std::string expected = "head";
            for (const char c : text)
                expected += utf8Of(kCp1251ToUnicode[static_cast<unsigned char>(c)]);
            // Text already in out must survive, as the function appends; substr(4) below drops it
            // again for cp1251ToUtf8.
            std::string out = "head";
            appendCp1251AsUtf8(text, out);
            EXPECT_EQ(out, expected) << length << " bytes";
            EXPECT_EQ(cp1251ToUtf8(text), expected.substr(4));
        }
    }
}

TEST(CodePage, Utf8DecodingFollowsTheRulesOnRandomText) {
    std::mt19937 random(1252);
    for (std::size_t pieces = 0; pieces <= 400; ++pieces) {
        // Sweeps 0 to 39 pieces again and again, one longer each time: 40 gives 1 piece, 399 gives
        // 48.
        const std::string text = randomUtf8(random, pieces % 40 + pieces / 40);
        EXPECT_EQ(utf8ToCp1251(text), referenceFromUtf8(text)) << ::testing::PrintToString(text);
    }
}

// Short of the end, the conversion stops only before a last character that may go on
// past it, and what it leaves converts, with the rest, as the whole text does.
TEST(CodePage, Utf8PrefixLeavesOnlyAnUnfinishedCharacter) {
    std::mt19937 random(1253);
    for (int round = 0; round < 200; ++round) {
        const std::string text = randomUtf8(random, 12);
        const std::string whole = utf8ToCp1251(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            AnsiText out;
            const std::size_t taken =
                appendUtf8AsCp1251(std::string_view(text).substr(0, cut), false, out);
            // Fatal, because beyond this point cut - taken would wrap around and substr could
            // throw.
            ASSERT_LE(taken, cut);
            // The longest character has four bytes, so an unfinished one has at most three.
            EXPECT_LE(cut - taken, 3u) << "held back too much at " << cut;
            // Starts at taken, not cut, so held-back bytes are read again with their continuation.
            // For D0 96 cut after D0, turning D0 into "?" early would make out differ from whole.
            appendUtf8AsCp1251(std::string_view(text).substr(taken), true, out);
            ASSERT_EQ(out, whole) << ::testing::PrintToString(text) << " cut at " << cut;
        }
    }
}

} // namespace
