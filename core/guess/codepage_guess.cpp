#include "core/guess/codepage_guess.hpp"

#include "core/guess/lost_runs.hpp"
#include "core/guess/reading_score.hpp"
#include "core/table/codepage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace vexlora {
namespace {

constexpr std::string_view kWindows1251 = "WINDOWS-1251";

// How many nats more natural another repair must make the text before the letter pairs
// overrule the detector. Measured on the fortunes: the detector's pick helps only between
// nearly equal readings, and a margin of 2 nats, more than a capital at the start of a
// text weighs, already gets paragraphs that start with "Я" wrong.
constexpr double kDetectorMargin = 1.0;

// How much likelier, in nats, a garbling of fewer steps is: a second mistake on top of a
// first is rarer than the first alone, a save as UTF-8 rarer than a text shown wrong. A
// page step costs 2.5, chosen with the words on the bench's samples it does not measure: as
// many answers there are wrong as at 3 (72 of 75711), 11 rather than 14 of them Windows-1251
// shown as MacCyrillic and saved; since a lost "?" reads as what its chain loses, 101 of
// 45958 at 2 and at 2.5, 103 at 3.
constexpr double kReverseStepPrior = -2.5;
constexpr double kUtf8StepPrior = -3;
// A character the page of a UTF-8 step lacks cannot have come from a save of text shown
// in that page.
constexpr double kLostCharacterPenalty = 30;

// The scores are sums over characters that take neighbours as independent, so their
// differences overstate the odds; dividing by this gives confidences that hold. Chosen on
// the half of the bench's held-out samples that it does not measure: at 3, 1 of the 92
// wrong answers there claims 0.99 or more (a fortune with "╕" typed for "і", which KOI8-U
// reads as meant), against 12 at 1; 92% of the right ones still do.
constexpr double kTemperature = 3.0;

// Candidates whose letter pairs alone fall this far below the best score of the letters are
// out of the running: the case of their letters only lowers a score, and the starts of
// words and the words of real text raise it by far less than that for a reading so
// unnatural. The words are left out of the best score, so that a reading of common words
// cannot put out of the running one that the letters score as well.
constexpr double kContentionMargin = 40;

// The readings of each page's two tables.
struct PageTables {
    std::string_view name;
    ByteReading forward;
    ByteReading reverse;
};

// The pages other than Windows-1251, whose tables are the repairs.
[[nodiscard]] const std::vector<PageTables>& pageTables() {
    static const std::vector<PageTables> all = [] {
        std::vector<PageTables> tables;
        for (const std::string_view name : supportedCodePageNames()) {
            const auto forward = codePageTable(name);
            const auto reverse = reverseCodePageTable(name);
            if (name != kWindows1251 && forward && reverse)
                tables.push_back({name, readingOfTable(*forward), readingOfTable(*reverse)});
        }
        return tables;
    }();
    return all;
}

[[nodiscard]] ByteReading identityReading() {
    ByteReading reading{};
    for (int b = 0; b < 256; ++b)
        reading[b] = static_cast<std::int16_t>(b);
    return reading;
}

// `outer` after `inner`: each byte through inner, then through outer.
[[nodiscard]] ByteReading after(const ByteReading& outer, const ByteReading& inner) {
    ByteReading reading{};
    for (int b = 0; b < 256; ++b)
        reading[b] = inner[b] == kLackingByte ? kLackingByte : outer[inner[b]];
    return reading;
}

// The bytes a table reads once the UTF-8 steps of a garbling are undone.
struct Variant {
    Garbling base;
    std::string bytes;
    double prior;
    std::unique_ptr<BytePairs> pairs;
};

struct Candidate {
    Garbling garbling;
    const Variant* variant;
    ByteReading bytes;
    Reading reading;
    double prior;
    // What the saves of its chain lose, for a "?" they put.
    std::optional<LostCharacters> lost;
    LanguageScores pairs;
    double bound;
    double score;
    bool scored = false;
    std::uint64_t textId = 0;
};

[[nodiscard]] std::vector<Variant> variantsOf(std::string_view bytes) {
    std::vector<Variant> variants;
    const auto add = [&variants](Garbling base, std::string text, double prior) {
        auto pairs = std::make_unique<BytePairs>(text);
        variants.push_back({std::move(base), std::move(text), prior, std::move(pairs)});
    };
    add({}, std::string(bytes), 0);
    if (!isUtf8Text(bytes))
        return variants;
    for (const std::string_view page : shownAsPageNames()) {
        const auto encoder = pageEncoder(page);
        if (!encoder)
            continue;
        // What was shown in a page and saved holds none of the characters it lacks; plain
        // UTF-8 may hold any, which the letter pairs take as such.
        const char noCharacter = static_cast<char>(kNoCharacterByte);
        std::string text;
        std::size_t lost = 0;
        appendUtf8AsPage(bytes, true, *encoder, text, &lost,
                         page == kWindows1251 ? noCharacter : '?');
        const double penalty = -kLostCharacterPenalty * static_cast<double>(lost);
        if (isUtf8Text(text)) {
            std::string read;
            appendUtf8AsPage(text, true, *pageEncoder(kWindows1251), read, nullptr, noCharacter);
            add({{page}, true, {}, {}}, std::move(read), penalty + kUtf8StepPrior);
        }
        // Undoing a save as UTF-8 of text shown as Windows-1251 is reading UTF-8.
        if (page == kWindows1251)
            add({{}, true, {}, {}}, std::move(text), 0);
        else
            add({{page}, false, {}, {}}, std::move(text), penalty + kUtf8StepPrior);
    }
    return variants;
}

[[nodiscard]] std::vector<Candidate> candidatesOf(const std::vector<Variant>& variants) {
    std::vector<Candidate> candidates;
    const auto add = [&candidates](const Variant& variant, std::string_view writtenIn,
                                   std::vector<std::string_view> shownAs,
                                   const ByteReading& reading, double prior,
                                   const ByteReading* saves = nullptr) {
        Garbling garbling = variant.base;
        garbling.writtenIn = writtenIn;
        garbling.shownAs = std::move(shownAs);
        // Only a save in Windows-1251 puts a "?" for what it loses.
        std::optional<LostCharacters> lost;
        if (saves != nullptr && !variant.pairs->lostRuns().empty())
            lost = lostCharacters(*saves);
        candidates.push_back({garbling,
                              &variant,
                              reading,
                              readingOf(reading),
                              variant.prior + prior,
                              lost,
                              {},
                              0,
                              0});
    };
    const ByteReading identity = identityReading();
    const auto& pages = pageTables();
    for (const Variant& variant : variants) {
        add(variant, {}, {}, identity, 0);
        // Twice UTF-8 leaves nothing to be garbled below.
        if (variant.base.utf8 && !variant.base.utf8ShownAs.empty())
            continue;
        for (const PageTables& page : pages) {
            // Text of a page shown as that page was shown right: its save as UTF-8 is
            // plain UTF-8, but for the characters the page lacks, which that reading keeps.
            const bool shownAsItself = !variant.base.utf8 && !variant.base.utf8ShownAs.empty() &&
                                       variant.base.utf8ShownAs.back() == page.name;
            if (!shownAsItself)
                add(variant, page.name, {}, page.forward, 0);
        }
        const bool raw = variant.base == Garbling{};
        if (!raw && !(variant.base.utf8 && variant.base.utf8ShownAs.empty()))
            continue;
        for (const PageTables& first : pages) {
            // A save of text shown as a page is what reading the page as Windows-1251 gives.
            add(variant, {}, {first.name}, first.reverse, kReverseStepPrior, &first.forward);
            if (!raw)
                continue;
            // The last mistake is undone first.
            for (const PageTables& second : pages) {
                const ByteReading saves = after(second.forward, first.forward);
                add(variant, {}, {first.name, second.name}, after(first.reverse, second.reverse),
                    2 * kReverseStepPrior, &saves);
            }
        }
    }
    return candidates;
}

[[nodiscard]] std::size_t bestLanguage(const LanguageScores& scores) {
    return static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) -
                                    scores.begin());
}

// A fingerprint of the text a candidate gives back (FNV-1a), with its top bit clear.
[[nodiscard]] std::uint64_t fingerprint(const Candidate& candidate) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : candidate.variant->bytes) {
        const auto read =
            static_cast<std::uint16_t>(candidate.bytes[static_cast<unsigned char>(c)]);
        hash = (hash ^ read) * 1099511628211ULL;
    }
    return hash >> 1;
}

// How a detector names the garbling, for those it can name: plain UTF-8, or one page
// read as Windows-1251.
[[nodiscard]] std::optional<std::string_view> detectorName(const Garbling& g) {
    if (g == Garbling{{}, true, {}, {}})
        return "UTF-8";
    if (g.utf8ShownAs.empty() && !g.utf8 && g.shownAs.empty())
        return g.writtenIn.empty() ? kWindows1251 : std::string_view(g.writtenIn);
    return std::nullopt;
}

} // namespace

GarblingGuess guessGarbling(std::string_view bytes, const CharsetDetector& detector) {
    GarblingGuess guess;
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        guess.outcome = GarblingGuess::Outcome::NoCyrillicLetters;
        return guess;
    }
    const std::vector<Variant> variants = variantsOf(bytes);
    std::vector<Candidate> candidates = candidatesOf(variants);
    for (Candidate& c : candidates) {
        c.pairs = pairScores(c.reading, *c.variant->pairs, c.lost ? &*c.lost : nullptr);
        c.bound = c.pairs[bestLanguage(c.pairs)] + c.prior;
        c.score = c.bound;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
    double top = -std::numeric_limits<double>::infinity();
    double topLetters = top;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Candidate& c = candidates[i];
        // Unscored candidates count as texts of their own, apart from every fingerprint.
        c.textId = i | std::uint64_t{1} << 63;
        if (c.bound < topLetters - kContentionMargin)
            continue;
        const ContextScores context =
            contextScores(c.reading, c.variant->bytes, c.lost ? &*c.lost : nullptr);
        LanguageScores total{};
        for (std::size_t l = 0; l < kLanguageCount; ++l)
            total[l] = c.pairs[l] + context.letters[l] + context.words[l];
        const std::size_t language = bestLanguage(total);
        c.score = total[language] + c.prior;
        c.scored = true;
        c.textId = fingerprint(c);
        top = std::max(top, c.score);
        topLetters = std::max(topLetters, c.score - context.words[language]);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    // The detector's pick settles near ties: it is asked only when a repair it could name
    // comes near the best one.
    const auto near = [&](const Candidate& c) {
        const std::optional<std::string_view> name = detectorName(c.garbling);
        return top - c.score < kDetectorMargin && name &&
               std::find(detector.names.begin(), detector.names.end(), *name) !=
                   detector.names.end();
    };
    if (detector.pick && candidates.size() > 1 &&
        std::any_of(candidates.begin() + 1, candidates.end(), near)) {
        const std::string_view pick = detector.pick();
        const auto picked =
            std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
                return !pick.empty() && detectorName(c.garbling) == pick;
            });
        if (picked != candidates.end() && near(*picked))
            std::rotate(candidates.begin(), picked, picked + 1);
    }

    std::map<std::uint64_t, double> shares;
    double total = 0;
    for (const Candidate& c : candidates) {
        const double likelihood = std::exp((c.score - top) / kTemperature);
        shares[c.textId] += likelihood;
        total += likelihood;
    }
    for (const Candidate& c : candidates)
        guess.ranked.push_back({c.garbling, shares[c.textId] / total, c.score, c.textId});
    return guess;
}

const GarblingCandidate* closeRival(const GarblingGuess& guess) {
    if (guess.ranked.empty() || guess.ranked.front().confidence >= kClearConfidence)
        return nullptr;
    for (const GarblingCandidate& candidate : guess.ranked) {
        if (candidate.textId != guess.ranked.front().textId)
            return &candidate;
    }
    return nullptr;
}

double naturalTextScore(std::string_view cp1251Text) {
    static const Reading identity = readingOf(identityReading());
    const LanguageScores pairs = pairScores(identity, BytePairs(cp1251Text));
    const ContextScores context = contextScores(identity, cp1251Text);
    LanguageScores total{};
    for (std::size_t l = 0; l < kLanguageCount; ++l)
        total[l] = pairs[l] + context.letters[l] + context.words[l];
    return total[bestLanguage(total)];
}

bool isUtf8Text(std::string_view bytes) {
    bool beyondAscii = false;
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
                return true;
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        beyondAscii = true;
        i += length;
    }
    return beyondAscii;
}

} // namespace vexlora
