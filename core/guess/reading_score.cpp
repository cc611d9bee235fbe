#include "core/guess/reading_score.hpp"

#include "core/guess/letter_runs.hpp"
#include "core/guess/word_chances.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace vexlora {
namespace {

// The tables hold 8 times the natural logarithm.
constexpr double kNatsPerUnit = 1.0 / 8;

// What four letters in a row that real text lacks cost, in nats. A cost, never a gain, so
// that the letter pairs with it still bound a reading's score from above; 3 and 4, tried on
// the bench's samples it does not measure, got more of them wrong.
constexpr double kUnseenFourLetters = -2.0;

// The share of a word's chance that comes from the chances of the words of real text: a word
// has kWordWeight times its chance there plus the rest times the chance its letter pairs give
// it, so that a word real text lacks keeps nearly all of what its letters give. Chosen on
// the bench's samples it does not measure: from 0.001 to 0.03, 71 to 73 of their 75711
// answers are wrong, against 77 with a cost for each word the catalogs lack instead; at
// 0.5, 76, as a word the catalogs hold, if rare in text ("ы"), then outweighs a common one
// that the letters explain well ("я").
constexpr double kWordWeight = 0.01;

// What the letter pairs give a word, in each language, for its first letter after a space
// among the letters that could start it, and for a character other than a letter after its
// last.
struct WordEnds {
    std::array<std::array<double, kLetterClassCount>, kLanguageCount> first;
    std::array<std::array<double, kLetterClassCount>, kLanguageCount> last;
};

[[nodiscard]] const WordEnds& wordEnds() {
    static const WordEnds ends = [] {
        WordEnds e{};
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            const auto& pairs = kLanguageModels[l].pairs;
            double letters = 0;
            for (int c = 0; c < kLetterClassCount; ++c)
                letters += std::exp(pairs[kSpaceClass][c] * kNatsPerUnit);
            for (int c = 0; c < kLetterClassCount; ++c) {
                e.first[l][c] = pairs[kSpaceClass][c] * kNatsPerUnit - std::log(letters);
                double others = 0;
                for (int next = kLetterClassCount; next < kLetterPairClassCount; ++next)
                    others += std::exp(pairs[c][next] * kNatsPerUnit);
                e.last[l][c] = std::log(others);
            }
        }
        return e;
    }();
    return ends;
}

// Scores, in each language, the runs of letters of a text one letter class at a time: four
// letters in a row that real text lacks cost kUnseenFourLetters, and each word has the chance
// of kWordWeight in place of what its letter pairs alone give it.
class RunCounter {
  public:
    // `afterWordStart`: the letter before is the first of a word, and the letter pairs
    // scored this one by LanguageModel::wordStarts.
    void add(LetterPairClass letterClass, bool afterWordStart) {
        if (letterClass >= kLetterClassCount) {
            // A character Windows-1251 lacks may be a letter, and a sign such as "¤" right
            // after letters is more often one shown wrong than the end of a word: the letters
            // on either side of it are no word of their own, lest "потребителски¤" read
            // better than "потребителския" for holding a word of the catalogs.
            const bool cuts = letterClass == kLackingClass || letterClass == kSymbolClass;
            cut_ = cut_ || cuts;
            endWord();
            cut_ = cuts;
            return;
        }
        if (length_ == 0) {
            first_ = letterClass;
        } else {
            for (std::size_t l = 0; l < kLanguageCount; ++l) {
                const LanguageModel& model = kLanguageModels[l];
                wordLetters_[l] += afterWordStart ? model.wordStarts[last_][letterClass]
                                                  : model.pairs[last_][letterClass];
            }
        }
        last_ = letterClass;
        lastFour_ = lastFour_ << 8 | letterClass;
        word_ = wordWith(word_, letterClass);
        if (++length_ < 4)
            return;
        const std::uint32_t four = filterHash(lastFour_);
        for (std::size_t l = 0; l < kLanguageCount; ++l)
            unseenFour_[l] += !kFourLetterRuns[l].contains(four);
    }
    void endWord() {
        if (length_ > 0) {
            const WordEnds& ends = wordEnds();
            static const double unknown = std::log(1 - kWordWeight);
            for (std::size_t l = 0; l < kLanguageCount; ++l) {
                const std::optional<double> chance =
                    cut_ ? std::nullopt : kWordChances.logChance(l, word_);
                if (!chance) {
                    words_[l] += unknown;
                    continue;
                }
                const double letters =
                    ends.first[l][first_] + wordLetters_[l] * kNatsPerUnit + ends.last[l][last_];
                words_[l] += std::log(1 - kWordWeight + kWordWeight * std::exp(*chance - letters));
            }
        }
        word_ = kWordStart;
        length_ = 0;
        cut_ = false;
        wordLetters_ = {};
    }
    [[nodiscard]] double letterScore(std::size_t language) const {
        return unseenFour_[language] * kUnseenFourLetters;
    }
    [[nodiscard]] double wordScore(std::size_t language) const { return words_[language]; }

  private:
    std::uint32_t lastFour_ = 0;
    std::uint32_t word_ = kWordStart;
    int length_ = 0;
    bool cut_ = false;
    LetterPairClass first_ = kSpaceClass;
    LetterPairClass last_ = kSpaceClass;
    std::array<std::int32_t, kLanguageCount> wordLetters_{};
    std::array<std::int32_t, kLanguageCount> unseenFour_{};
    LanguageScores words_{};
};

// Whether a run of "?" that ends before `end` is question marks: what follows it is no
// letter, no byte from 0x80 up (which a repair may read as a letter) and no more text.
[[nodiscard]] bool endsQuestion(std::string_view bytes, std::size_t end) {
    if (end == bytes.size())
        return true;
    const auto next = static_cast<unsigned char>(bytes[end]);
    const auto lower = static_cast<unsigned char>(next | 0x20);
    return next < 0x80 && !(lower >= 'a' && lower <= 'z');
}

// Calls visit(symbol) for each byte of a text in turn, with the symbol it stands for.
template <class Visit> void forEachSymbol(std::string_view bytes, Visit&& visit) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] != '?') {
            visit(static_cast<int>(static_cast<unsigned char>(bytes[i++])));
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] == '?')
            ++end;
        const int symbol = endsQuestion(bytes, end) ? '?' : kLostCharacter;
        for (; i < end; ++i)
            visit(symbol);
    }
}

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
    reading.classes[kLostCharacter] = kLackingClass;
    reading.symbols[kLostCharacter] = Reading::kNoSymbol;
    reading.roles[kLostCharacter] = kOtherCharacter;
    return reading;
}

BytePairs::BytePairs(std::string_view bytes) {
    if (bytes.empty())
        return;
    // Counted in a full matrix, then kept as the list of the pairs that occur.
    const auto counts = std::make_unique<std::uint32_t[]>(kSymbolCount * kSymbolCount);
    int previous = kStart;
    forEachSymbol(bytes, [&](int symbol) {
        lost_ += symbol == kLostCharacter;
        if (previous == kStart)
            pairs_.push_back({kStart, static_cast<std::int16_t>(symbol), 1});
        else
            ++counts[static_cast<std::size_t>(previous * kSymbolCount + symbol)];
        previous = symbol;
    });
    for (int a = 0; a < kSymbolCount; ++a) {
        for (int b = 0; b < kSymbolCount; ++b) {
            if (const std::uint32_t n = counts[static_cast<std::size_t>(a * kSymbolCount + b)])
                pairs_.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), n});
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

ContextScores contextScores(const Reading& reading, std::string_view bytes) {
    // How often a letter of each case stood in each context, and each class followed a
    // letter that starts a word, then scored per language.
    std::array<std::array<std::int64_t, 2>, kCaseContextCount> cases{};
    std::vector<std::int32_t> afterWordStarts(kLetterClassCount * kLetterPairClassCount);
    CaseContext context = kSentenceStart;
    int wordStart = -1;
    RunCounter runs;
    forEachSymbol(bytes, [&](int symbol) {
        const CaseRole role = reading.roles[symbol];
        const LetterPairClass letterClass = reading.classes[symbol];
        runs.add(letterClass, wordStart >= 0);
        if (wordStart >= 0)
            ++afterWordStarts[static_cast<std::size_t>(wordStart * kLetterPairClassCount +
                                                       letterClass)];
        wordStart = letterClass < kLetterClassCount && startsWord(context) ? letterClass : -1;
        if (role == kSmallLetter || role == kCapitalLetter)
            ++cases[context][role == kCapitalLetter];
        context = nextCaseContext(context, role);
    });
    runs.endWord();
    ContextScores scores{};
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
        scores.letters[l] = static_cast<double>(total) * kNatsPerUnit + runs.letterScore(l);
        scores.words[l] = runs.wordScore(l);
    }
    return scores;
}

} // namespace vexlora
