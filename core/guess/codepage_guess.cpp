#include "core/guess/codepage_guess.hpp"

#include "core/table/codepage.hpp"
#include "core/guess/letter_pairs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vexlora {
namespace {

// How many nats more natural another page must make the text before the letter
// pairs overrule the detector. Measured on the fortunes: the detector's pick helps
// only between nearly equal readings, and a margin of 2 nats, more than a capital
// at the start of a text weighs, already gets paragraphs that start with "Я" wrong.
constexpr double kDetectorMargin = 1.0;

// What the scores need of each byte as a table reads it.
struct Reading {
    std::array<LetterPairClass, 256> classes{};
    // kSymbolScores for the byte's symbol, 0 for the other classes.
    std::array<int, 256> symbolScores{};
    std::array<CaseRole, 256> roles{};
};

struct Page {
    std::string_view name;
    SubstitutionTable table;
    Reading reading;
    std::array<bool, 256> cyrillic{};
};

// The reading of byte `b` as the Windows-1251 byte `cp1251Byte`.
void readAs(Reading& reading, int b, unsigned char cp1251Byte) {
    const LetterPairClass own = letterPairClass(cp1251Byte);
    reading.classes[b] = own;
    reading.symbolScores[b] = own == kSymbolClass ? kSymbolScores[cp1251Byte - 0x80] : 0;
    reading.roles[b] = caseRole(cp1251Byte);
}

[[nodiscard]] std::vector<Page> buildPages() {
    std::vector<Page> pages;
    for (const std::string_view name : supportedCodePageNames()) {
        auto table = codePageTable(name);
        if (!table)
            continue;
        Page page{name, std::move(*table), {}, {}};
        for (int b = 0; b < 256; ++b) {
            const TableEntry& entry = page.table.entries[b];
            // Entry 0 ("{0}") is the only one longer than a byte.
            if (entry.size() != 1) {
                page.reading.classes[b] = kAsciiClass;
                page.reading.roles[b] = kOtherCharacter;
                continue;
            }
            const auto byte = static_cast<unsigned char>(entry[0]);
            readAs(page.reading, b, byte);
            if (byte == '?' && b != '?') {
                page.reading.classes[b] = kLackingClass;
                page.reading.roles[b] = kOtherCharacter;
            }
            const char16_t unicode = kCp1251ToUnicode[byte];
            page.cyrillic[b] = unicode >= 0x400 && unicode <= 0x4FF;
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

[[nodiscard]] const std::vector<Page>& pages() {
    static const std::vector<Page> all = buildPages();
    return all;
}

[[nodiscard]] double scoreThrough(const Reading& reading, std::string_view bytes) {
    std::int64_t total = 0;
    int previous = kLineBreakClass;
    CaseContext context = kSentenceStart;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const int current = reading.classes[byte];
        total += kLetterPairScores[previous][current] + reading.symbolScores[byte];
        previous = current;
        const CaseRole role = reading.roles[byte];
        if (role == kSmallLetter || role == kCapitalLetter)
            total += kCaseScores[context][role == kCapitalLetter];
        context = nextCaseContext(context, role);
    }
    return static_cast<double>(total) / 8;
}

// Whether two tables read every byte that occurs the same.
[[nodiscard]] bool sameReading(const Page& a, const Page& b, const std::array<bool, 256>& occurs) {
    for (int c = 0; c < 256; ++c) {
        if (occurs[c] && a.table.entries[c] != b.table.entries[c])
            return false;
    }
    return true;
}

} // namespace

double letterPairScore(std::string_view cp1251Text) {
    static const Reading identity = [] {
        Reading reading;
        for (int b = 0; b < 256; ++b)
            readAs(reading, b, static_cast<unsigned char>(b));
        return reading;
    }();
    return scoreThrough(identity, cp1251Text);
}

bool isCyrillicUtf8(std::string_view bytes) {
    bool cyrillic = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == bytes.size())
                return cyrillic || (lead >= 0xD0 && lead <= 0xD3);
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        cyrillic = cyrillic || (lead >= 0xD0 && lead <= 0xD3);
        i += length;
    }
    return cyrillic;
}

CodePageGuess guessCodePage(std::string_view bytes, std::string_view detectorPick) {
    CodePageGuess guess;
    std::array<bool, 256> occurs{};
    for (const char c : bytes)
        occurs[static_cast<unsigned char>(c)] = true;
    const std::vector<Page>& all = pages();
    const bool anyCyrillic = std::any_of(all.begin(), all.end(), [&](const Page& page) {
        for (int b = 0; b < 256; ++b) {
            if (occurs[b] && page.cyrillic[b])
                return true;
        }
        return false;
    });
    if (!anyCyrillic) {
        guess.outcome = CodePageGuess::Outcome::NoCyrillicLetters;
        return guess;
    }
    if (isCyrillicUtf8(bytes)) {
        guess.outcome = CodePageGuess::Outcome::Utf8Text;
        return guess;
    }

    std::vector<double> scores;
    for (const Page& page : all)
        scores.push_back(scoreThrough(page.reading, bytes));
    const double best = *std::max_element(scores.begin(), scores.end());
    std::vector<double> likelihood;
    double total = 0;
    for (const double score : scores)
        total += likelihood.emplace_back(std::exp(score - best));

    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    const auto pick = std::find_if(order.begin(), order.end(),
                                   [&](std::size_t i) { return all[i].name == detectorPick; });
    if (pick != order.end() && best - scores[*pick] < kDetectorMargin)
        std::rotate(order.begin(), pick, pick + 1);

    for (const std::size_t i : order) {
        double shared = 0;
        for (std::size_t j = 0; j < all.size(); ++j) {
            if (sameReading(all[i], all[j], occurs))
                shared += likelihood[j];
        }
        guess.ranked.push_back({all[i].name, shared / total, scores[i]});
    }
    return guess;
}

} // namespace vexlora
