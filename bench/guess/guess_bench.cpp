// How often the code page of a text is guessed right: real Russian text (fortune files)
// cut into samples of 32 characters and into whole paragraphs, written by iconv in
// each supported code page, then guessed by the detector alone, by the letter pairs
// alone and by both as --guess does. A guess is right when its table gives back the
// text the true page's table gives.
//   guess_bench FORTUNE_FILE...

#include "charset_detector.hpp"
#include "core/codepage.hpp"
#include "core/codepage_guess.hpp"
#include "core/decode.hpp"

#include <array>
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
    [[nodiscard]] std::string encode(const std::vector<std::string>& text) const {
        std::string result;
        for (const std::string& c : text) {
            if (const auto found = bytes_.find(c); found != bytes_.end())
                result += found->second;
        }
        return result;
    }

  private:
    std::map<std::string, char> bytes_;
};

struct Tally {
    std::size_t samples = 0;
    std::array<std::size_t, 3> right{}; // detector, letter pairs, both
};

struct Page {
    std::string name;
    SubstitutionTable table;
    Encoder encoder;
};

bool readsAs(std::string_view guessed, const std::string& bytes, const std::string& truth,
             const std::map<std::string_view, SubstitutionTable>& tables) {
    const auto table = tables.find(guessed);
    return table != tables.end() && decodeText(table->second, bytes) == truth;
}

void measure(const std::vector<std::vector<std::string>>& samples, const std::vector<Page>& pages,
             const std::map<std::string_view, SubstitutionTable>& tables,
             std::vector<Tally>& tallies) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const auto& sample : samples) {
            const std::string bytes = pages[p].encoder.encode(sample);
            const std::string truth = decodeText(pages[p].table, bytes);
            const std::string_view detected = detectedCodePage(bytes);
            const auto guessedName = [](const CodePageGuess& guess) {
                return guess.outcome == CodePageGuess::Outcome::Guessed ? guess.ranked[0].name
                                                                        : std::string_view();
            };
            Tally& tally = tallies[p];
            ++tally.samples;
            tally.right[0] += readsAs(detected, bytes, truth, tables);
            tally.right[1] += readsAs(guessedName(guessCodePage(bytes)), bytes, truth, tables);
            tally.right[2] +=
                readsAs(guessedName(guessCodePage(bytes, detected)), bytes, truth, tables);
        }
    }
}

double percent(std::size_t part, std::size_t whole) {
    return whole == 0 ? 0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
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

    std::printf("%zu samples of %zu characters, %zu paragraphs, per code page\n",
                shortSamples.size(), kShortLength, paragraphSamples.size());
    std::printf("%-14s %9s %9s %9s   %9s %9s %9s\n", "", "32 chars", "", "", "paragraphs", "", "");
    std::printf("%-14s %9s %9s %9s   %9s %9s %9s\n", "code page", "uchardet", "pairs", "--guess",
                "uchardet", "pairs", "--guess");
    Tally shortTotal, paragraphTotal;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Tally& s = shortTallies[p];
        const Tally& w = paragraphTallies[p];
        std::printf("%-14s %8.2f%% %8.2f%% %8.2f%%   %8.2f%% %8.2f%% %8.2f%%\n",
                    pages[p].name.c_str(), percent(s.right[0], s.samples),
                    percent(s.right[1], s.samples), percent(s.right[2], s.samples),
                    percent(w.right[0], w.samples), percent(w.right[1], w.samples),
                    percent(w.right[2], w.samples));
        shortTotal.samples += s.samples;
        paragraphTotal.samples += w.samples;
        for (int m = 0; m < 3; ++m) {
            shortTotal.right[m] += s.right[m];
            paragraphTotal.right[m] += w.right[m];
        }
    }
    std::printf("%-14s %8.2f%% %8.2f%% %8.2f%%   %8.2f%% %8.2f%% %8.2f%%\n", "all",
                percent(shortTotal.right[0], shortTotal.samples),
                percent(shortTotal.right[1], shortTotal.samples),
                percent(shortTotal.right[2], shortTotal.samples),
                percent(paragraphTotal.right[0], paragraphTotal.samples),
                percent(paragraphTotal.right[1], paragraphTotal.samples),
                percent(paragraphTotal.right[2], paragraphTotal.samples));
    std::printf("wrong guesses: uchardet %zu, pairs %zu, --guess %zu of 32 characters; "
                "uchardet %zu, pairs %zu, --guess %zu of paragraphs\n",
                shortTotal.samples - shortTotal.right[0], shortTotal.samples - shortTotal.right[1],
                shortTotal.samples - shortTotal.right[2],
                paragraphTotal.samples - paragraphTotal.right[0],
                paragraphTotal.samples - paragraphTotal.right[1],
                paragraphTotal.samples - paragraphTotal.right[2]);
    const double shortRate = percent(shortTotal.right[2], shortTotal.samples);
    const double paragraphRate = percent(paragraphTotal.right[2], paragraphTotal.samples);
    std::printf("--guess: %.2f%% of 32-character samples (target 99.5: %s), %.2f%% of paragraphs "
                "(target 100: %s)\n",
                shortRate, shortRate >= 99.5 ? "met" : "MISSED", paragraphRate,
                paragraphRate >= 100 ? "met" : "MISSED");
    return 0;
}
