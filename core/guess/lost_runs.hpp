#pragma once
// The "?" that a save in Windows-1251 of text shown as another page put for each character
// the page showed as one Windows-1251 lacks: what such saves lose, and the scores of the runs
// of "?" read as any of those characters, each as often as real text holds it there.

#include "core/guess/letter_pairs.hpp"
#include "core/guess/reading_score.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vexlora {

// What saves in Windows-1251 of text shown as other pages lose: the bytes that `garbling`,
// the chain of those mistakes, turns into characters Windows-1251 lacks. A "?" they put may
// be any of those, as well as the character Windows-1251 lacks that it is otherwise taken
// for.
struct LostCharacters {
    // shares[language][class]: the share of the class's small letters (or of its
    // characters, for a class of no letters) that the saves lose, and of its capitals.
    std::array<std::array<std::array<double, 2>, kLetterPairClassCount>, kLanguageCount> shares{};
};

[[nodiscard]] LostCharacters lostCharacters(const ByteReading& garbling);

// Equal keys once each, with how often each came.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint32_t>>
countedKeys(std::vector<std::uint64_t> keys);

// How a lost character may read: each class weighted by how often it is lost.
using ClassWeights = std::array<double, kLetterPairClassCount>;

struct LanguageChances;

// Scores runs of lost characters in one language, summed over every way a run may read:
// with no `lost`, as characters Windows-1251 lacks only; with `lost`, as those or as any
// characters the saves lose, a letter as often as they lose it in its case.
class LostRunScorer {
  public:
    LostRunScorer(const LostCharacters* lost, std::size_t language);

    // `length` lost characters between classes `previous` and `next`. The case of the
    // first weighs as the chance of a capital in `context` says; with no context, and for
    // the others, as the case the saves lose more of, which no context can outweigh.
    [[nodiscard]] double score(int previous, std::uint32_t length, int next,
                               std::optional<CaseContext> context);

    // What score() gives at most, whatever the context: for one character, or with no
    // `lost`, the same; for more the others taken as any characters at all but the last,
    // which is taken as the likeliest before `next`. Far cheaper than the score of a run, for
    // readings the pairs rule out.
    [[nodiscard]] double bound(int previous, std::uint32_t length, int next);

  private:
    // For each class of a run's first character, the chance of the rest of the run and the
    // class after it, over exp(scale), lest a long run fall below what a double holds.
    struct Following {
        ClassWeights chances{};
        double scale = 0;
    };

    [[nodiscard]] Following after(std::uint32_t length, int next);
    const ClassWeights& firstWeights(CaseContext context);

    const LostCharacters* lost_;
    std::size_t language_;
    const LanguageChances& chances_;
    ClassWeights rest_{};
    std::vector<int> states_;
    std::array<std::vector<Following>, kLetterPairClassCount> after_;
    std::array<std::optional<ClassWeights>, kCaseContextCount> first_;
};

// The runs of lost characters of a text as a walk meets them, by the case context of the
// first, the classes on either side and the length.
class LostRunCounter {
  public:
    struct Run {
        CaseContext context;
        int previous;
        std::uint32_t length;
        int next;
    };
    // The symbol of class `letterClass` in `context`.
    void add(int symbol, LetterPairClass letterClass, CaseContext context) {
        if (symbol == kLostCharacter || length_ > 0) [[unlikely]]
            note(symbol, letterClass, context);
        previous_ = letterClass;
    }
    // Each run once, as runOf reads it, with its count.
    [[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint32_t>> counts() && {
        return countedKeys(std::move(runs_));
    }
    [[nodiscard]] static Run runOf(std::uint64_t key) {
        return {static_cast<CaseContext>(key >> 16 & 0xFF), static_cast<int>(key >> 8 & 0xFF),
                static_cast<std::uint32_t>(key >> 24), static_cast<int>(key & 0xFF)};
    }

  private:
    // Out of the walk's way, which it seldom enters.
    [[gnu::noinline]] void note(int symbol, LetterPairClass letterClass, CaseContext context);

    // Each run packed a byte a field, the length above the others.
    std::vector<std::uint64_t> runs_;
    int previous_ = kLineBreakClass;
    int before_ = kLineBreakClass;
    CaseContext context_ = kSentenceStart;
    std::uint32_t length_ = 0;
};

} // namespace vexlora
