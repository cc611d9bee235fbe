// Counts the character-class pairs of the UTF-8 text of each language, the case of its
// letters in each case context, how common each character is, its runs of four letters and its
// words, and writes core/guess/letter_pairs_table.cpp, letter_runs_table.cpp and
// word_chances_table.cpp (see make_letter_pairs.sh):
//   count_letter_pairs PAIRS_FILE RUNS_FILE WORDS_FILE SOURCE NAME=FILE...
// SOURCE says where the texts came from, for the files' headers; one NAME=FILE per language,
// in the order of kLanguageModels.

#include "core/ansi/ansi.hpp"
#include "core/guess/letter_pairs.hpp"
#include "core/guess/letter_runs.hpp"
#include "core/guess/word_chances.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The chance of a character Windows-1251 lacks, after any class. In every language it is
// rare, but how rare depends on the catalogs (other scripts in names of languages and
// places, signs of one program): counted, a run of such characters reads almost as natural
// in one language as a word.
constexpr double kLackingChance = 1.0 / 2000;

// A chance as the tables hold it: 8 times its natural logarithm, rounded.
int score(double chance) {
    return static_cast<int>(std::max(std::round(8 * std::log(chance)), -127.0));
}

// How often a run of letters must be seen to count as one real text holds, and a word to
// have a chance of its own: once may be a typing error, and a word once is as likely a name.
constexpr int kFourLettersSeen = 3;
constexpr int kWordSeen = 3;

// The counts of one language's text.
struct Counts {
    std::size_t bytes = 0;
    std::array<std::array<double, kLetterPairClassCount>, kLetterPairClassCount> pairs{};
    std::array<std::array<double, kLetterPairClassCount>, kLetterClassCount> wordStarts{};
    std::array<double, 128> symbols{};
    std::array<std::array<double, 2>, kCaseContextCount> cases{};
    std::array<double, 256> characters{};
    std::size_t characterCount = 0;
    // Keyed by the four classes packed a byte each, and by the word's wordWith hash.
    std::unordered_map<std::uint32_t, int> fourLetters;
    std::unordered_map<std::uint32_t, int> words;
    std::size_t wordCount = 0;
};

Counts count(const std::string& text) {
    Counts counts;
    counts.bytes = text.size();
    int previous = kLineBreakClass;
    bool previousStartsWord = false;
    CaseContext context = kSentenceStart;
    std::uint32_t lastFour = 0;
    std::uint32_t word = kWordStart;
    int runLength = 0;
    const auto endRun = [&] {
        if (runLength > 0) {
            ++counts.words[word];
            ++counts.wordCount;
        }
        word = kWordStart;
        runLength = 0;
    };
    forEachCodePoint(text, [&](char32_t codePoint) {
        const int ansi = unicodeToCp1251(codePoint);
        const auto byte = static_cast<unsigned char>(ansi);
        const int current = ansi < 0 ? kLackingClass : letterPairClass(byte);
        ++counts.characterCount;
        if (ansi >= 0)
            counts.characters[byte] += 1;
        if (current < kLetterClassCount) {
            lastFour = lastFour << 8 | static_cast<std::uint32_t>(current);
            word = wordWith(word, static_cast<LetterPairClass>(current));
            if (++runLength >= 4)
                ++counts.fourLetters[lastFour];
        } else {
            endRun();
        }
        counts.pairs[previous][current] += 1;
        if (previousStartsWord)
            counts.wordStarts[previous][current] += 1;
        previousStartsWord = current < kLetterClassCount && startsWord(context);
        if (current == kSymbolClass)
            counts.symbols[byte - 0x80] += 1;
        previous = current;
        const CaseRole role = ansi < 0 ? kOtherCharacter : caseRole(byte);
        if (role == kSmallLetter || role == kCapitalLetter)
            counts.cases[context][role == kCapitalLetter] += 1;
        context = nextCaseContext(context, role);
    });
    endRun();
    return counts;
}

// Chances by absolute discounting: each pair seen gives up kDiscount of its count, and what
// a row gives up is shared by `shared`, the chances of the next class with less context.
template <class Row>
std::array<double, kLetterPairClassCount>
discounted(const Row& row, const std::array<double, kLetterPairClassCount>& shared) {
    constexpr double kDiscount = 0.75;
    double total = 0, seen = 0;
    for (const double n : row) {
        total += n;
        seen += n > 0;
    }
    std::array<double, kLetterPairClassCount> chances{};
    for (int b = 0; b < kLetterPairClassCount; ++b)
        chances[b] =
            b == kLackingClass ? kLackingChance
            : total == 0
                ? shared[b]
                : (std::max(row[b] - kDiscount, 0.0) + kDiscount * seen * shared[b]) / total;
    return chances;
}

void printRow(std::FILE* out, const std::array<double, kLetterPairClassCount>& chances) {
    std::fprintf(out, "            {{");
    for (int b = 0; b < kLetterPairClassCount; ++b)
        std::fprintf(out, "%s%d", b == 0 ? "" : ",", score(chances[b]));
    std::fprintf(out, "}},\n");
}

// Writes one LanguageModel initializer.
void printModel(std::FILE* out, const std::string& name, const Counts& counts) {
    std::fprintf(out, "    LanguageModel{\n        \"%s\",\n        {{\n", name.c_str());
    // A pair's share falls back on how common the next class is on its own, so that a
    // class seen rarely, as the symbols are, is not followed by every class alike; after a
    // letter that starts a word, on the pair anywhere.
    std::array<double, kLetterPairClassCount> alone{};
    double aloneTotal = 0;
    for (const auto& row : counts.pairs) {
        for (int b = 0; b < kLetterPairClassCount; ++b)
            alone[b] += row[b];
    }
    for (double& n : alone)
        aloneTotal += n += kUnseen;
    for (double& n : alone)
        n /= aloneTotal;
    std::array<std::array<double, kLetterPairClassCount>, kLetterPairClassCount> pairs{};
    for (int a = 0; a < kLetterPairClassCount; ++a) {
        pairs[a] = discounted(counts.pairs[a], alone);
        printRow(out, pairs[a]);
    }
    std::fprintf(out, "        }},\n        {{\n");
    for (int a = 0; a < kLetterClassCount; ++a)
        printRow(out, discounted(counts.wordStarts[a], pairs[a]));
    std::fprintf(out, "        }},\n        {");
    double symbolTotal = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        if (letterPairClass(static_cast<unsigned char>(b)) == kSymbolClass)
            symbolTotal += counts.symbols[b - 0x80] + kUnseen;
    }
    for (int b = 0x80; b < 0x100; ++b) {
        const bool symbol = letterPairClass(static_cast<unsigned char>(b)) == kSymbolClass;
        std::fprintf(out, "%s%d", b == 0x80 ? "" : ",",
                     symbol ? score((counts.symbols[b - 0x80] + kUnseen) / symbolTotal) : 0);
    }
    std::fprintf(out, "},\n        {{\n");
    // One count more for either case, so that neither is impossible in any context.
    for (const auto& [small, capital] : counts.cases) {
        const double total = small + capital + 2;
        std::fprintf(out, "            {{%d, %d}},\n", score((small + 1) / total),
                     score((capital + 1) / total));
    }
    std::fprintf(out, "        }},\n        {");
    const double characterTotal = static_cast<double>(counts.characterCount) + 256 * kUnseen;
    for (int b = 0; b < 256; ++b)
        std::fprintf(out, "%s%d", b == 0 ? "" : ",",
                     score((counts.characters[b] + kUnseen) / characterTotal));
    std::fprintf(out, "},\n    },\n");
}

// Writes the 64-bit words of a table, comma-separated.
template <std::size_t N> void printBits(std::FILE* out, const std::array<std::uint64_t, N>& bits) {
    for (std::size_t i = 0; i < N; ++i)
        std::fprintf(out, "%s0x%016llX", i == 0 ? "" : ",",
                     static_cast<unsigned long long>(bits[i]));
}

// Writes the initializer of the filter of the runs of four letters seen often enough.
void printFourLetters(std::FILE* out, const std::unordered_map<std::uint32_t, int>& runs) {
    RunFilter filter;
    for (const auto& [run, times] : runs) {
        if (times >= kFourLettersSeen)
            filter.add(filterHash(run));
    }
    std::fprintf(out, "    RunFilter(RunFilter::Bits{");
    printBits(out, filter.bits());
    std::fprintf(out, "}),\n");
}

// The words of every language seen kWordSeen times or more, the commonest first, so that
// what a full table leaves out is the rarest; says on standard error how many it left out.
WordChances wordChances(const std::vector<std::pair<std::string, Counts>>& languages) {
    struct Word {
        double logChance;
        std::size_t language;
        std::uint32_t hash;
    };
    std::vector<Word> words;
    for (std::size_t l = 0; l < languages.size(); ++l) {
        const Counts& counts = languages[l].second;
        for (const auto& [hash, times] : counts.words) {
            if (times >= kWordSeen)
                words.push_back(
                    {std::log(static_cast<double>(times) / static_cast<double>(counts.wordCount)),
                     l, hash});
        }
    }
    std::sort(words.begin(), words.end(),
              [](const Word& a, const Word& b) { return a.logChance > b.logChance; });
    WordChances table;
    std::size_t left = 0;
    for (const Word& word : words) {
        const long code = std::lround((word.logChance - WordChances::kLowestLogChance) /
                                      WordChances::kLogChanceStep);
        left += !table.add(word.language, word.hash,
                           static_cast<int>(std::clamp(code, 0L, WordChances::kCodeCount - 1L)));
    }
    std::fprintf(stderr, "count_letter_pairs: %zu of %zu words left out of a full table\n", left,
                 words.size());
    return table;
}

void printWordChances(std::FILE* out, const WordChances& table) {
    std::fprintf(out, "const WordChances kWordChances(WordChances::Buckets{");
    printBits(out, table.buckets());
    std::fprintf(out, "});\n");
}

// Prints `text` as comment lines of at most 100 characters.
void printComment(std::FILE* out, const std::string& text) {
    std::string line = "//";
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (line.size() + 1 + word.size() > 100) {
            std::fprintf(out, "%s\n", line.c_str());
            line = "//";
        }
        line += " " + word;
    }
    std::fprintf(out, "%s\n", line.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: count_letter_pairs PAIRS_FILE RUNS_FILE WORDS_FILE SOURCE "
                             "NAME=FILE...\n");
        return 2;
    }
    std::vector<std::pair<std::string, Counts>> languages;
    std::string sizes;
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        std::ifstream in(arg.substr(equals + 1), std::ios::binary);
        if (equals == std::string::npos || !in) {
            std::fprintf(stderr, "count_letter_pairs: cannot read %s\n", arg.c_str());
            return 1;
        }
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        languages.emplace_back(arg.substr(0, equals), count(text));
        sizes += (i == 5 ? "" : ", ") + arg.substr(0, equals) + " " + std::to_string(text.size());
    }
    const std::string header = "Counted from bytes of UTF-8 text (" + sizes + "): " + argv[4] + ".";
    const auto open = [](const char* path) {
        std::FILE* out = std::fopen(path, "w");
        if (out == nullptr)
            std::fprintf(stderr, "count_letter_pairs: cannot write %s\n", path);
        return out;
    };
    std::FILE* pairs = open(argv[1]);
    std::FILE* runs = open(argv[2]);
    std::FILE* words = open(argv[3]);
    if (pairs == nullptr || runs == nullptr || words == nullptr)
        return 1;
    for (std::FILE* out : {pairs, runs, words}) {
        std::fprintf(out, "// Written by bench/guess/make_letter_pairs.sh; do not edit.\n");
        printComment(out, header);
    }
    std::fprintf(pairs, "#include \"core/guess/letter_pairs.hpp\"\n\nnamespace vexlora {\n\n");
    std::fprintf(pairs, "const std::array<LanguageModel, kLanguageCount> kLanguageModels = {\n");
    for (const auto& [name, counts] : languages)
        printModel(pairs, name, counts);
    std::fprintf(pairs, "};\n\n} // namespace vexlora\n");
    std::fprintf(runs, "#include \"core/guess/letter_runs.hpp\"\n\nnamespace vexlora {\n\n");
    std::fprintf(runs, "const std::array<RunFilter, kLanguageCount> kFourLetterRuns = {\n");
    for (const auto& [name, counts] : languages) {
        std::fprintf(runs, "    // %s\n", name.c_str());
        printFourLetters(runs, counts.fourLetters);
    }
    std::fprintf(runs, "};\n\n} // namespace vexlora\n");
    std::fprintf(words, "#include \"core/guess/word_chances.hpp\"\n\nnamespace vexlora {\n\n");
    printWordChances(words, wordChances(languages));
    std::fprintf(words, "\n} // namespace vexlora\n");
    const bool written =
        std::fclose(pairs) == 0 && std::fclose(runs) == 0 && std::fclose(words) == 0;
    if (!written)
        std::fprintf(stderr, "count_letter_pairs: a table was not written whole\n");
    return written ? 0 : 1;
}
