/*
 * Prepares input for the code page guess and puts the result into words. addUtf8Stages builds a
 * list of stages, and guessPrefix runs the bytes through it, each stage reading what the one
 * before gave, then hands the last result to guessGarbling. guessLine and guessReport turn the
 * ranked candidates into text.
 */
#include "recode_guess.hpp"

#include "charset_detector.hpp"

#include "core/table/codepage.hpp"

#include <cstdio>

namespace vexlora {
namespace {

// The detector keeps what it is given and takes half a second for a MiB, while it
// only matters between nearly equal readings, which short texts give.
constexpr std::size_t kDetectorPrefix = std::size_t{64} << 10;

} // namespace

std::string noConverterFailure(std::string_view page) {
    return "code page " + std::string(page) + ": the C library has no converter for it";
}

std::optional<std::string> addUtf8Stages(const std::vector<std::string_view>& shownAsUtf8,
                                         bool utf8, std::vector<Utf8Stage>& stages) {
    for (auto page = shownAsUtf8.rbegin(); page != shownAsUtf8.rend(); ++page) {
        auto encoder = pageEncoder(*page);
        if (!encoder)
            return noConverterFailure(*page);
        stages.push_back(std::move(encoder));
    }
    // A stage without an encoder is what guessPrefix takes to mean Windows-1251.
    if (utf8)
        stages.emplace_back();
    return std::nullopt;
}

GarblingGuess guessPrefix(std::string_view prefix, const std::vector<Utf8Stage>& stages) {
    std::string bytes(prefix);
    for (const Utf8Stage& page : stages) {
        std::string read;
        if (page)
            appendUtf8AsPage(bytes, true, *page, read);
        else
            appendUtf8AsCp1251(bytes, true, read);
        bytes = std::move(read);
    }
    const std::string_view view = bytes;
    // The lambda looks into the local `bytes`, so it must not be called once this function has
    // returned.
    return guessGarbling(view, {[view] { return detectedCharset(view.substr(0, kDetectorPrefix)); },
                                detectableCharsets()});
}

std::string guessLine(const GarblingCandidate& candidate) {
    char confidence[16];
    // Two decimals, so 0.876 prints as 0.88; a longer result would be cut to 15 characters.
    std::snprintf(confidence, sizeof confidence, "%.2f", candidate.confidence);
    return describeGarbling(candidate.garbling) + "  " + repairText(candidate.garbling) + "  " +
           confidence;
}

std::string guessReport(const GarblingGuess& guess, bool verbose) {
    std::string lines;
    if (verbose) {
        for (const GarblingCandidate& candidate : guess.ranked)
            lines += guessLine(candidate) + "\n";
        return lines;
    }
    // front() needs at least one candidate, while the verbose branch also copes with none.
    lines = guessLine(guess.ranked.front()) + "\n";
    if (const GarblingCandidate* rival = closeRival(guess))
        lines += guessLine(*rival) + "\n";
    return lines;
}

std::optional<PageCharacters> tablePageOf(const SubstitutionTable& table) {
    for (const std::string_view name : supportedCodePageNames()) {
        const auto set = codePageTable(name);
        // Only the entries are compared, so a table built by other options counts as a page when
        // it ends up equal to its set. If two pages had equal sets, the first in the list would be
        // taken.
        if (set && set->entries == table.entries)
            return pageCharacters(name);
    }
    return std::nullopt;
}

} // namespace vexlora
