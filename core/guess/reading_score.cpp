#include "core/guess/reading_score.hpp"

#include <memory>
#include <vector>

namespace vexlora {
namespace {

// The tables hold 8 times the natural logarithm.
constexpr double kNatsPerUnit = 1.0 / 8;

} // namespace

Reading readingOf(const ByteReading& bytes) {
    Reading reading;
    for (int b = 0; b < 256; ++b) {
        const std::int16_t byte = bytes[b];
        if (byte == kLackingByte || byte == kNoCharacterByte) {
            reading.classes[b] = kLackingClass;
            reading.symbols[b] = Reading::kNoSymbol;
            reading.roles[b] = kOtherCharacter;
            continue;
        }
        const auto ansi = static_cast<unsigned char>(byte);
        reading.classes[b] = letterPairClass(ansi);
        reading.symbols[b] = reading.classes[b] == kSymbolClass
                                 ? static_cast<std::uint8_t>(ansi - 0x80)
                                 : Reading::kNoSymbol;
        reading.roles[b] = caseRole(ansi);
    }
    return reading;
}

BytePairs::BytePairs(std::string_view bytes) {
    if (bytes.empty())
        return;
    // Counted in a full matrix, then kept as the list of the pairs that occur.
    const auto counts = std::make_unique<std::uint32_t[]>(256 * 256);
    for (std::size_t i = 1; i < bytes.size(); ++i)
        ++counts[static_cast<unsigned char>(bytes[i - 1]) * 256 +
                 static_cast<unsigned char>(bytes[i])];
    pairs_.push_back({kStart, static_cast<std::uint8_t>(bytes[0]), 1});
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            if (const std::uint32_t n = counts[a * 256 + b]; n != 0)
                pairs_.push_back({static_cast<std::int16_t>(a), static_cast<std::uint8_t>(b), n});
        }
    }
}

LanguageScores pairScores(const Reading& reading, const BytePairs& pairs) {
    std::array<std::int64_t, kLanguageCount> totals{};
    for (const BytePairs::Pair& pair : pairs.pairs()) {
        const int previous =
            pair.previous == BytePairs::kStart ? kLineBreakClass : reading.classes[pair.previous];
        const int next = reading.classes[pair.next];
        const std::uint8_t symbol = reading.symbols[pair.next];
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            const LanguageModel& model = kLanguageModels[l];
            int score = model.pairs[previous][next];
            if (symbol != Reading::kNoSymbol)
                score += model.symbols[symbol];
            totals[l] += static_cast<std::int64_t>(score) * pair.count;
        }
    }
    LanguageScores scores{};
    for (std::size_t l = 0; l < kLanguageCount; ++l)
        scores[l] = static_cast<double>(totals[l]) * kNatsPerUnit;
    return scores;
}

LanguageScores contextScores(const Reading& reading, std::string_view bytes) {
    // How often a letter of each case stood in each context, and each class followed a
    // letter that starts a word, then scored per language.
    std::array<std::array<std::int64_t, 2>, kCaseContextCount> cases{};
    std::vector<std::int32_t> afterWordStarts(kLetterClassCount * kLetterPairClassCount);
    CaseContext context = kSentenceStart;
    int wordStart = -1;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const CaseRole role = reading.roles[byte];
        const LetterPairClass letterClass = reading.classes[byte];
        if (wordStart >= 0)
            ++afterWordStarts[static_cast<std::size_t>(wordStart * kLetterPairClassCount +
                                                       letterClass)];
        wordStart = letterClass < kLetterClassCount && startsWord(context) ? letterClass : -1;
        if (role == kSmallLetter || role == kCapitalLetter)
            ++cases[context][role == kCapitalLetter];
        context = nextCaseContext(context, role);
    }
    LanguageScores scores{};
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
        const LanguageModel& model = kLanguageModels[l];
        std::int64_t total = 0;
        for (int k = 0; k < kCaseContextCount; ++k)
            total += cases[k][0] * model.cases[k][0] + cases[k][1] * model.cases[k][1];
        // The pair scores counted that pair already: what the start of a word changes.
        for (int first = 0; first < kLetterClassCount; ++first) {
            for (int next = 0; next < kLetterPairClassCount; ++next) {
                if (const std::int32_t n = afterWordStarts[static_cast<std::size_t>(
                        first * kLetterPairClassCount + next)])
                    total += n * (model.wordStarts[first][next] - model.pairs[first][next]);
            }
        }
        scores[l] = static_cast<double>(total) * kNatsPerUnit;
    }
    return scores;
}

} // namespace vexlora
