// Counts the character-class pairs of UTF-8 text on standard input and the case of its
// letters in each case context, and writes core/guess/letter_pairs_table.cpp to standard output
// (see make_letter_pairs.sh). The one argument says where the text came from, for the
// file's header.

#include "core/ansi/ansi.hpp"
#include "core/guess/letter_pairs.hpp"

#include <algorithm>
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

// Half a count for every class or symbol never seen, so that none is impossible.
constexpr double kUnseen = 0.5;

// A chance as the tables hold it: 8 times its natural logarithm, rounded.
int score(double chance) {
    return static_cast<int>(std::max(std::round(8 * std::log(chance)), -127.0));
}

} // namespace

int main(int argc, char** argv) {
    const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    std::array<std::array<double, kLetterPairClassCount>, kLetterPairClassCount> counts{};
    std::array<double, 128> symbols{};
    std::array<std::array<double, 2>, kCaseContextCount> cases{};
    int previous = kLineBreakClass;
    CaseContext context = kSentenceStart;
    forEachCodePoint(text, [&](char32_t codePoint) {
        const int ansi = unicodeToCp1251(codePoint);
        const auto byte = static_cast<unsigned char>(ansi);
        const int current = ansi < 0 ? kLackingClass : letterPairClass(byte);
        counts[previous][current] += 1;
        if (current == kSymbolClass)
            symbols[byte - 0x80] += 1;
        previous = current;
        const CaseRole role = ansi < 0 ? kOtherCharacter : caseRole(byte);
        if (role == kSmallLetter || role == kCapitalLetter)
            cases[context][role == kCapitalLetter] += 1;
        context = nextCaseContext(context, role);
    });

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

    // Pairs by absolute discounting: each pair seen gives up kDiscount of its count, and
    // what a class gives up is shared by how common each class is on its own. A class
    // seen rarely, as the symbols are, is then not followed by every class alike.
    constexpr double kDiscount = 0.75;
    std::array<double, kLetterPairClassCount> alone{};
    double aloneTotal = 0;
    for (const auto& row : counts) {
        for (int b = 0; b < kLetterPairClassCount; ++b)
            alone[b] += row[b];
    }
    for (double& count : alone)
        aloneTotal += count += kUnseen;
    std::printf("const std::array<std::array<std::int8_t, kLetterPairClassCount>, "
                "kLetterPairClassCount>\n    kLetterPairScores = {{\n");
    for (const auto& row : counts) {
        double total = 0, seen = 0;
        for (const double count : row) {
            total += count;
            seen += count > 0;
        }
        std::printf("        {{");
        for (int b = 0; b < kLetterPairClassCount; ++b) {
            const double shared = alone[b] / aloneTotal;
            const double chance =
                total == 0
                    ? shared
                    : (std::max(row[b] - kDiscount, 0.0) + kDiscount * seen * shared) / total;
            std::printf("%s%d", b == 0 ? "" : ",", score(chance));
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
        const bool symbol = letterPairClass(static_cast<unsigned char>(b)) == kSymbolClass;
        std::printf("%s%d", b == 0x80 ? "" : ",",
                    symbol ? score((symbols[b - 0x80] + kUnseen) / symbolTotal) : 0);
    }
    std::printf("};\n\n");

    // One count more for either case, so that neither is impossible in any context.
    std::printf("const std::array<std::array<std::int8_t, 2>, kCaseContextCount> kCaseScores = "
                "{{\n");
    for (const auto& [small, capital] : cases) {
        const double total = small + capital + 2;
        std::printf("    {{%d, %d}},\n", score((small + 1) / total), score((capital + 1) / total));
    }
    std::printf("}};\n\n} // namespace vexlora\n");
    return 0;
}
