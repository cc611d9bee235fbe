#pragma once
// How natural a text reads through a candidate repair, in each language: the letter pairs
// and the case of the letters, scored by kLanguageModels, the runs of four letters, by
// kFourLetterRuns, and the words, by kWordChances.

#include "core/guess/letter_pairs.hpp"
#include "core/table/table.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexlora {

// For every byte, the Windows-1251 byte a repair reads it as, or kLackingByte for a
// character Windows-1251 lacks.
using ByteReading = std::array<std::int16_t, 256>;
inline constexpr std::int16_t kLackingByte = -1;
// The byte Windows-1251 leaves without a character: read as it, a byte stands for a
// character Windows-1251 lacks too.
inline constexpr unsigned char kNoCharacterByte = 0x98;

// How a table of one byte an entry reads each byte, as a code-page set or its reverse:
// "?" for any byte but "?" stands for a character Windows-1251 lacks.
[[nodiscard]] ByteReading readingOfTable(const SubstitutionTable& table);

// What the scores take a byte of the text for: the byte itself, or kLostCharacter for a "?"
// that a save in a page lacking a character put in its place. A "?" is a question mark only
// where a blank, a sign or the end of the text follows it (after any more "?"); before a
// letter, or a byte a repair may read as one, it stands for a lost character, which a repair
// cannot give back but which is no punctuation inside a word either.
inline constexpr int kLostCharacter = 256;
inline constexpr int kSymbolCount = 257;

// What the scores need of each symbol as a repair reads it.
struct Reading {
    std::array<LetterPairClass, kSymbolCount> classes{};
    // The byte's index into LanguageModel::symbols, or kNoSymbol.
    std::array<std::uint8_t, kSymbolCount> symbols{};
    std::array<CaseRole, kSymbolCount> roles{};
    static constexpr std::uint8_t kNoSymbol = 0xFF;
};

[[nodiscard]] Reading readingOf(const ByteReading& bytes);

// Each pair of neighbouring symbols of a text once, with its count; the first symbol's
// neighbour is a line break. A run of kLostCharacter is kept apart, with the symbols on
// either side of it.
class BytePairs {
  public:
    explicit BytePairs(std::string_view bytes);
    struct Pair {
        std::int16_t previous; // kStart for the first symbol
        std::int16_t next;
        std::uint32_t count;
    };
    struct LostRun {
        std::int16_t previous; // kStart at the start of the text
        std::int16_t next;     // never kLostCharacter nor a question mark
        std::uint32_t length;
        std::uint32_t count;
    };
    static constexpr std::int16_t kStart = -1;
    // The pairs with kLostCharacter on neither side.
    [[nodiscard]] const std::vector<Pair>& pairs() const { return pairs_; }
    [[nodiscard]] const std::vector<LostRun>& lostRuns() const { return lostRuns_; }

  private:
    std::vector<Pair> pairs_;
    std::vector<LostRun> lostRuns_;
};

// Scores in nats, one for each language of kLanguageModels.
using LanguageScores = std::array<double, kLanguageCount>;

// What the saves of a chain lose (core/guess/lost_runs.hpp).
struct LostCharacters;

// The letter pairs and symbols of a text, from its byte pairs; a run of kLostCharacter as
// characters Windows-1251 lacks or, with `lost`, as any of the characters lost too. With
// `lost` a bound that contextScores then lowers: the first of a run is taken in the case the
// saves lose more of, and the others of a longer run as any characters at all.
[[nodiscard]] LanguageScores pairScores(const Reading& reading, const BytePairs& pairs,
                                        const LostCharacters* lost = nullptr);
struct ContextScores {
    // The case of each letter where it stands, the letter after one that starts a word, and
    // the runs of four letters real text lacks (kFourLetterRuns): costs only, so that the
    // letter pairs with these bound a reading's score from above.
    LanguageScores letters;
    // What the chances of the words of real text (kWordChances) change in that.
    LanguageScores words;
};

// The scores of a text that walking it gives; with `lost`, as pairScores takes it, also
// what the case context of the first of each run of kLostCharacter, and what the saves lose
// of the others, take from the bound pairScores gave the run.
[[nodiscard]] ContextScores contextScores(const Reading& reading, std::string_view bytes,
                                          const LostCharacters* lost = nullptr);

} // namespace vexlora
