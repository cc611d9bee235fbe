// How often the code page of a text is guessed right: real Russian text (fortune files)
// cut into samples of 32 characters and into whole paragraphs, written by iconv in
// each supported code page, then guessed by the detector alone, by the letter pairs
// alone and by both as --guess does. A guess is right when its table gives back the
// text that was written; a text with a character Windows-1251 lacks cannot be given
// back by any table, and is counted apart as not guessable.
//   guess_bench FORTUNE_FILE...

#include "charset_detector.hpp"
#include "core/ansi/ansi.hpp"
#include "core/decode/decode.hpp"
#include "core/guess/codepage_guess.hpp"
#include "core/table/codepage.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vexlora;

namespace {

constexpr std::size_t kShortLength = 32;

// Splits UTF-8 text into its characters.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

// Russian or Ukrainian text: at least half of its letters are Cyrillic. This leaves
// out the English jokes of the fortunes where one Latin "p" is a Cyrillic "р", which
// no guess can read right other than by luck.
bool isCyrillicText(const std::string& text) {
    std::size_t cyrillic = 0, latin = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Lead bytes of U+0400..U+04FF.
        cyrillic += byte >= 0xD0 && byte <= 0xD3;
        latin += (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
    }
    return cyrillic > 0 && cyrillic >= latin;
}

// Paragraphs: the texts between "%" lines and blank lines, without their last line break.
std::vector<std::string> paragraphs(const std::vector<std::string>& files) {
    std::vector<std::string> result;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string paragraph;
        const auto flush = [&] {
            if (!paragraph.empty() && isCyrillicText(paragraph))
                result.push_back(paragraph.substr(0, paragraph.size() - 1));
            paragraph.clear();
        };
        for (std::string line; std::getline(in, line);) {
            if (line == "%" || line.find_first_not_of(" \t\r") == std::string::npos)
                flush();
            else
                paragraph += line + "\n";
        }
        flush();
    }
    return result;
}

// A text written in one code page: its bytes, and the UTF-8 text they stand for.
struct Written {
    std::string bytes;
    std::string text;
};

// Writes UTF-8 characters in one code page, leaving out those it lacks.
class Encoder {
  public:
    explicit Encoder(const char* page) {
        for (int b = 1; b < 256; ++b) {
            // The character of each byte, found by converting it back.
            const iconv_t back = ::iconv_open("UTF-8", page);
            char in = static_cast<char>(b);
            char* inPtr = &in;
            std::size_t inLeft = 1;
            char out[8];
            char* outPtr = out;
            std::size_t outLeft = sizeof out;
            if (::iconv(back, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
                bytes_.emplace(std::string(out, outPtr), static_cast<char>(b));
            ::iconv_close(back);
        }
    }
    [[nodiscard]] Written encode(const std::vector<std::string>& text) const {
        Written result;
        for (const std::string& c : text) {
            if (const auto found = bytes_.find(c); found != bytes_.end()) {
                result.bytes += found->second;
                result.text += c;
            }
        }
        return result;
    }

  private:
    std::map<std::string, char> bytes_;
};

struct Tally {
    std::size_t samples = 0;
    std::size_t unguessable = 0;
    std::array<std::size_t, 3> right{}; // detector, letter pairs, both
};

struct Page {
    std::string name;
    SubstitutionTable table;
    Encoder encoder;
};

// Whether the table of page `name` gives back the text that was written.
bool givesBack(std::string_view name, const Written& written,
               const std::map<std::string_view, SubstitutionTable>& tables) {
    const auto table = tables.find(name);
    return table != tables.end() &&
           cp1251ToUtf8(decodeText(table->second, written.bytes)) == written.text;
}

void measure(const std::vector<std::vector<std::string>>& samples, const std::vector<Page>& pages,
             const std::map<std::string_view, SubstitutionTable>& tables,
             std::vector<Tally>& tallies) {
    // The page of a one-table guess that re-reads a page as Windows-1251.
    const auto guessedName = [](const GarblingGuess& guess) {
        if (guess.outcome != GarblingGuess::Outcome::Guessed)
            return std::string_view();
        const Garbling& g = guess.ranked[0].garbling;
        if (!repairIsOneTable(g) || !g.shownAs.empty())
            return std::string_view("none");
        return g.writtenIn.empty() ? std::string_view("WINDOWS-1251") : g.writtenIn;
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const auto& sample : samples) {
            const Written written = pages[p].encoder.encode(sample);
            Tally& tally = tallies[p];
            ++tally.samples;
            if (!givesBack(pages[p].name, written, tables)) {
                ++tally.unguessable;
                continue;
            }
            const std::string_view detected = detectedCharset(written.bytes);
            tally.right[0] += givesBack(detected, written, tables);
            tally.right[1] += givesBack(guessedName(guessGarbling(written.bytes)), written, tables);
            tally.right[2] +=
                givesBack(guessedName(guessGarbling(written.bytes, detected)), written, tables);
        }
    }
}

// The share right of the guessable samples, rounded down so that a miss never shows
// as 100.00%.
double percent(std::size_t part, const Tally& tally) {
    const std::size_t whole = tally.samples - tally.unguessable;
    return whole == 0
               ? 0
               : std::floor(10000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 100;
}

void add(Tally& total, const Tally& part) {
    total.samples += part.samples;
    total.unguessable += part.unguessable;
    for (std::size_t m = 0; m < total.right.size(); ++m)
        total.right[m] += part.right[m];
}

void printRow(const char* name, const Tally& s, const Tally& w) {
    std::printf("%-14s %8.2f%% %8.2f%% %8.2f%% %5zu   %8.2f%% %8.2f%% %8.2f%% %5zu\n", name,
                percent(s.right[0], s), percent(s.right[1], s), percent(s.right[2], s),
                s.unguessable, percent(w.right[0], w), percent(w.right[1], w),
                percent(w.right[2], w), w.unguessable);
}

[[nodiscard]] std::size_t wrong(const Tally& tally, int method) {
    return tally.samples - tally.unguessable - tally.right[method];
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> files(argv + 1, argv + argc);
    const std::vector<std::string> whole = paragraphs(files);
    std::vector<std::vector<std::string>> paragraphSamples, shortSamples;
    for (const std::string& paragraph : whole) {
        std::vector<std::string> chars = characters(paragraph);
        for (std::size_t at = 0; at + kShortLength <= chars.size(); at += kShortLength) {
            std::vector<std::string> piece(chars.begin() + static_cast<std::ptrdiff_t>(at),
                                           chars.begin() +
                                               static_cast<std::ptrdiff_t>(at + kShortLength));
            std::string joined;
            for (const std::string& c : piece)
                joined += c;
            if (isCyrillicText(joined))
                shortSamples.push_back(std::move(piece));
        }
        paragraphSamples.push_back(std::move(chars));
    }

    std::vector<Page> pages;
    std::map<std::string_view, SubstitutionTable> tables;
    for (const std::string_view name : supportedCodePageNames()) {
        const SubstitutionTable table = *codePageTable(name);
        tables.emplace(name, table);
        // iconv's own name for the page.
        const std::string converter = name == "MacCyrillic" ? "MACCYRILLIC" : std::string(name);
        pages.push_back({std::string(name), table, Encoder(converter.c_str())});
    }
    std::vector<Tally> shortTallies(pages.size()), paragraphTallies(pages.size());
    measure(shortSamples, pages, tables, shortTallies);
    measure(paragraphSamples, pages, tables, paragraphTallies);

    std::printf("%zu samples of %zu characters, %zu paragraphs, per code page; share guessed "
                "right of those a table can give back, and how many none can\n",
                shortSamples.size(), kShortLength, paragraphSamples.size());
    std::printf("%-14s %9s %9s %9s %5s   %9s %9s %9s %5s\n", "", "32 chars", "", "", "",
                "paragraphs", "", "", "");
    std::printf("%-14s %9s %9s %9s %5s   %9s %9s %9s %5s\n", "code page", "uchardet", "pairs",
                "--guess", "none", "uchardet", "pairs", "--guess", "none");
    Tally shortTotal, paragraphTotal;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        printRow(pages[p].name.c_str(), shortTallies[p], paragraphTallies[p]);
        add(shortTotal, shortTallies[p]);
        add(paragraphTotal, paragraphTallies[p]);
    }
    printRow("all", shortTotal, paragraphTotal);
    std::printf("wrong guesses: uchardet %zu, pairs %zu, --guess %zu of 32 characters; "
                "uchardet %zu, pairs %zu, --guess %zu of paragraphs\n",
                wrong(shortTotal, 0), wrong(shortTotal, 1), wrong(shortTotal, 2),
                wrong(paragraphTotal, 0), wrong(paragraphTotal, 1), wrong(paragraphTotal, 2));
    const double shortRate = percent(shortTotal.right[2], shortTotal);
    std::printf("--guess: %.2f%% of 32-character samples (target 99.5: %s), %zu paragraphs wrong "
                "(target 0: %s)\n",
                shortRate, shortRate >= 99.5 ? "met" : "MISSED", wrong(paragraphTotal, 2),
                wrong(paragraphTotal, 2) == 0 ? "met" : "MISSED");
    return 0;
}
