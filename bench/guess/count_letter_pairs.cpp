// Counts the character-class pairs of UTF-8 text on standard input and writes
// core/letter_pairs_table.cpp to standard output (see make_letter_pairs.sh). The one
// argument says where the text came from, for the file's header.

#include "core/ansi.hpp"
#include "core/letter_pairs.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

using namespace vexlora;

namespace {

// The code points of UTF-8 text; a malformed byte counts as a character Windows-1251 lacks.
template <class Visit> void forEachCodePoint(const std::string& text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = lead < 0x80 || (lead >= 0xC2 && lead < 0xF5);
        for (std::size_t k = 1; k < length && valid; ++k) {
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            valid = (next & 0xC0) == 0x80;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        visit(valid ? codePoint : char32_t{0xFFFD});
        i += valid ? length : 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    std::array<std::array<double, kLetterPairClassCount>, kLetterPairClassCount> counts{};
    std::array<double, 128> symbols{};
    int previous = kLineBreakClass;
    forEachCodePoint(text, [&](char32_t codePoint) {
        const int ansi = unicodeToCp1251(codePoint);
        const int current = followingClass(
            previous, ansi < 0 ? kLackingClass : letterPairClass(static_cast<unsigned char>(ansi)));
        counts[previous][current] += 1;
        if (current == kSymbolClass)
            symbols[ansi - 0x80] += 1;
        previous = current;
    });

    // Half a count for every pair or symbol never seen, so that none is impossible.
    constexpr double kUnseen = 0.5;
    std::printf("// Written by bench/guess/make_letter_pairs.sh; do not edit.\n");
    // The source, cut into comment lines of at most 100 characters.
    std::string line = "// Counted from " + std::to_string(text.size()) + " bytes of UTF-8 text:";
    std::istringstream words(std::string(argc > 1 ? argv[1] : "standard input") + ".");
    for (std::string word; words >> word;) {
        if (line.size() + 1 + word.size() > 100) {
            std::printf("%s\n", line.c_str());
            line = "//";
        }
        line += " " + word;
    }
    std::printf("%s\n", line.c_str());
    std::printf("#include \"letter_pairs.hpp\"\n\nnamespace vexlora {\n\n");
    std::printf("const std::array<std::array<std::int8_t, kLetterPairClassCount>, "
                "kLetterPairClassCount>\n    kLetterPairScores = {{\n");
    for (int a = 0; a < kLetterPairClassCount; ++a) {
        double total = 0;
        for (const double count : counts[a])
            total += count + kUnseen;
        std::printf("        {{");
        for (int b = 0; b < kLetterPairClassCount; ++b) {
            const double score = std::round(8 * std::log((counts[a][b] + kUnseen) / total));
            std::printf("%s%d", b == 0 ? "" : ",", static_cast<int>(std::max(score, -127.0)));
        }
        std::printf("}},\n");
    }
    std::printf("}};\n\n");

    std::printf("const std::array<std::int8_t, 128> kSymbolScores = {");
    double symbolTotal = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        if (letterPairClass(static_cast<unsigned char>(b)) == kSymbolClass)
            symbolTotal += symbols[b - 0x80] + kUnseen;
    }
    for (int b = 0x80; b < 0x100; ++b) {
        double score = 0;
        if (letterPairClass(static_cast<unsigned char>(b)) == kSymbolClass)
            score = std::round(8 * std::log((symbols[b - 0x80] + kUnseen) / symbolTotal));
        std::printf("%s%d", b == 0x80 ? "" : ",", static_cast<int>(std::max(score, -127.0)));
    }
    std::printf("};\n\n} // namespace vexlora\n");
    return 0;
}
