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

std::vector<std::optional<PageCharacters>>
utf8StagesOf(const std::vector<std::string_view>& shownAsUtf8, bool utf8) {
    std::vector<std::optional<PageCharacters>> stages;
    for (auto page = shownAsUtf8.rbegin(); page != shownAsUtf8.rend(); ++page)
        stages.push_back(pageCharacters(*page));
    if (utf8)
        stages.emplace_back();
    return stages;
}

GarblingGuess guessPrefix(std::string_view prefix, const RecodeOptions& options) {
    const std::vector<std::string_view> pages(options.shownAsUtf8.begin(),
                                              options.shownAsUtf8.end());
    std::string bytes(prefix);
    for (const auto& page : utf8StagesOf(pages, options.fromUtf8)) {
        std::string read;
        if (page)
            appendUtf8AsPage(bytes, true, PageEncoder(*page, true), read);
        else
            appendUtf8AsCp1251(bytes, true, read);
        bytes = std::move(read);
    }
    const std::string_view view = bytes;
    return guessGarbling(view, detectedCharset(view.substr(0, kDetectorPrefix)));
}

std::string guessLine(const GarblingCandidate& candidate) {
    char confidence[16];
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
    lines = guessLine(guess.ranked.front()) + "\n";
    if (const GarblingCandidate* rival = closeRival(guess))
        lines += guessLine(*rival) + "\n";
    return lines;
}

std::optional<PageCharacters> tablePageOf(const SubstitutionTable& table) {
    for (const std::string_view name : supportedCodePageNames()) {
        const auto set = codePageTable(name);
        if (set && set->entries == table.entries)
            return pageCharacters(name);
    }
    return std::nullopt;
}

} // namespace vexlora
