#include "core/guess/reading_score.hpp"

#include "core/guess/letter_runs.hpp"
#include "core/guess/lost_runs.hpp"
#include "core/guess/word_chances.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vexlora {
namespace {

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

ByteReading readingOfTable(const SubstitutionTable& table) {
    ByteReading reading{};
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(table.entries[b][0]);
        reading[b] = byte == '?' && b != '?' ? kLackingByte : byte;
    }
    return reading;
}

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
    const auto counts = std::make_unique<std::uint32_t[]>(256 * 256);
    // Each run as its length, then the symbols before (one up, kStart as 0) and after it,
    // 9 bits each.
    std::vector<std::uint64_t> runs;
    int previous = kStart;
    int beforeRun = kStart;
    std::uint32_t run = 0;
    forEachSymbol(bytes, [&](int symbol) {
        if (symbol == kLostCharacter) {
            if (run++ == 0)
                beforeRun = previous;
        } else if (run > 0) {
            runs.push_back(std::uint64_t{run} << 18 |
                           static_cast<std::uint64_t>(beforeRun + 1) << 9 |
                           static_cast<std::uint64_t>(symbol));
            run = 0;
        } else if (previous == kStart) {
            pairs_.push_back({kStart, static_cast<std::int16_t>(symbol), 1});
        } else {
            ++counts[static_cast<std::size_t>(previous * 256 + symbol)];
        }
        previous = symbol;
    });
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            if (const std::uint32_t n = counts[static_cast<std::size_t>(a * 256 + b)])
                pairs_.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), n});
        }
    }
    for (const auto& [key, n] : countedKeys(std::move(runs)))
        lostRuns_.push_back({static_cast<std::int16_t>((key >> 9 & 0x1FF) - 1),
                             static_cast<std::int16_t>(key & 0x1FF),
                             static_cast<std::uint32_t>(key >> 18), n});
}

LanguageScores pairScores(const Reading& reading, const BytePairs& pairs,
                          const LostCharacters* lost) {
    std::array<std::int64_t, kLanguageCount> totals{};
    const auto add = [&](int previous, std::int16_t nextSymbol, std::uint32_t count) {
        const int next = reading.classes[nextSymbol];
        const std::uint8_t symbol = reading.symbols[nextSymbol];
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            const LanguageModel& model = kLanguageModels[l];
            int score = previous < 0 ? 0 : model.pairs[previous][next];
            if (symbol != Reading::kNoSymbol)
                score += model.symbols[symbol];
            totals[l] += static_cast<std::int64_t>(score) * count;
        }
    };
    const auto classBefore = [&](std::int16_t symbol) {
        return symbol == BytePairs::kStart ? kLineBreakClass : reading.classes[symbol];
    };
    for (const BytePairs::Pair& pair : pairs.pairs())
        add(classBefore(pair.previous), pair.next, pair.count);
    // The runs of lost characters, by the classes around them: the symbol after a run
    // scores here, the run with what is on either side below.
    std::map<std::tuple<int, std::uint32_t, int>, std::uint32_t> runs;
    for (const BytePairs::LostRun& run : pairs.lostRuns()) {
        add(-1, run.next, run.count);
        runs[{classBefore(run.previous), run.length, reading.classes[run.next]}] += run.count;
    }
    LanguageScores scores{};
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
        scores[l] = static_cast<double>(totals[l]) * kNatsPerUnit;
        if (runs.empty())
            continue;
        LostRunScorer scorer(lost, l);
        for (const auto& [key, count] : runs) {
            const auto& [previous, length, next] = key;
            scores[l] += count * scorer.bound(previous, length, next);
        }
    }
    return scores;
}

ContextScores contextScores(const Reading& reading, std::string_view bytes,
                            const LostCharacters* lost) {
    // How often a letter of each case stood in each context, and each class followed a
    // letter that starts a word, then scored per language.
    std::array<std::array<std::int64_t, 2>, kCaseContextCount> cases{};
    std::vector<std::int32_t> afterWordStarts(kLetterClassCount * kLetterPairClassCount);
    CaseContext context = kSentenceStart;
    int wordStart = -1;
    RunCounter runs;
    LostRunCounter lostRuns;
    forEachSymbol(bytes, [&](int symbol) {
        const CaseRole role = reading.roles[symbol];
        const LetterPairClass letterClass = reading.classes[symbol];
        if (lost != nullptr)
            lostRuns.add(symbol, letterClass, context);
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
    const auto lostRunCounts = std::move(lostRuns).counts();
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
        // The pair scores took the first of each lost run in the case the saves lose more
        // of: what its context makes of that.
        if (lostRunCounts.empty())
            continue;
        LostRunScorer scorer(lost, l);
        for (const auto& [key, count] : lostRunCounts) {
            const auto [where, previous, length, next] = LostRunCounter::runOf(key);
            scores.letters[l] += count * (scorer.score(previous, length, next, where) -
                                          scorer.bound(previous, length, next));
        }
    }
    return scores;
}

} // namespace vexlora
