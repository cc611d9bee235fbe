#include "core/guess/reading_score.hpp"

#include "core/guess/letter_runs.hpp"

#include <memory>
#include <vector>

namespace vexlora {
namespace {

// The tables hold 8 times the natural logarithm.
constexpr double kNatsPerUnit = 1.0 / 8;

// What a run of letters real text lacks costs, in nats: four letters in a row never seen
// there, and a word never seen there. Costs only, never gains, so that the letter pairs
// still bound a reading's score from above. Chosen on the bench's samples it does not
// measure: with them, 77 of 75711 answers there are wrong against 96 without, 15 rather than
// 34 of them Windows-1251 shown as MacCyrillic and saved, where only capitals differ.
constexpr double kUnseenFourLetters = -2.0;
constexpr double kUnknownWord = -1.0;

// Counts, in each language, the runs of letters of a text that real text lacks, one letter
// class at a time.
class RunCounter {
  public:
    void add(LetterPairClass letterClass) {
        if (letterClass >= kLetterClassCount) {
            endWord();
            return;
        }
        lastFour_ = lastFour_ << 8 | letterClass;
        word_ = runWith(word_, letterClass);
        if (++length_ < 4)
            return;
        const std::uint32_t four = filterHash(lastFour_);
        for (std::size_t l = 0; l < kLanguageCount; ++l)
            unseenFour_[l] += !kLetterRuns[l].fourLetters.contains(four);
    }
    void endWord() {
        if (length_ >= 2) {
            const std::uint32_t word = filterHash(word_);
            for (std::size_t l = 0; l < kLanguageCount; ++l)
                unknownWords_[l] += !kLetterRuns[l].words.contains(word);
        }
        word_ = kRunStart;
        length_ = 0;
    }
    [[nodiscard]] double score(std::size_t language) const {
        return unseenFour_[language] * kUnseenFourLetters + unknownWords_[language] * kUnknownWord;
    }

  private:
    std::uint32_t lastFour_ = 0;
    std::uint32_t word_ = kRunStart;
    int length_ = 0;
    std::array<std::int32_t, kLanguageCount> unseenFour_{};
    std::array<std::int32_t, kLanguageCount> unknownWords_{};
};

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
    RunCounter runs;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const CaseRole role = reading.roles[byte];
        const LetterPairClass letterClass = reading.classes[byte];
        runs.add(letterClass);
        if (wordStart >= 0)
            ++afterWordStarts[static_cast<std::size_t>(wordStart * kLetterPairClassCount +
                                                       letterClass)];
        wordStart = letterClass < kLetterClassCount && startsWord(context) ? letterClass : -1;
        if (role == kSmallLetter || role == kCapitalLetter)
            ++cases[context][role == kCapitalLetter];
        context = nextCaseContext(context, role);
    }
    runs.endWord();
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
        scores[l] = static_cast<double>(total) * kNatsPerUnit + runs.score(l);
    }
    return scores;
}

} // namespace vexlora
