#pragma once
// Which garbling a text went through, judged by how naturally the text each repair gives
// back reads in the languages written in Windows-1251 Cyrillic, capitals included.

#include "core/guess/garbling.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

struct GarblingCandidate {
    Garbling garbling;
    // The share of the likelihood of the repairs that give back the same text as this one
    // (so Russian text in KOI8-R gives KOI8-R and KOI8-U alike).
    double confidence;
    // How natural the repaired text reads, in nats, with the chain's own likelihood.
    double score;
    // Equal for candidates that give back the same text.
    std::uint64_t textId;
};

struct GarblingGuess {
    enum class Outcome {
        Guessed,
        // Every byte is ASCII, which every page reads alike.
        NoCyrillicLetters,
    };
    Outcome outcome = Outcome::Guessed;
    // Every repair tried, best first, for Guessed.
    std::vector<GarblingCandidate> ranked;
};

// A general-purpose charset detector, asked only when its pick could settle a near tie,
// since detectors cost more than the rest of the guess.
struct CharsetDetector {
    // The charset it names for the bytes, as supportedCodePageNames spells it or "UTF-8"
    // (empty when it names none of those).
    std::function<std::string_view()> pick;
    // Every charset it can name: a tie with a page it never names, as KOI8-U's with KOI8-R
    // on Russian text, is no reason to ask it.
    std::vector<std::string_view> names;
};

// The detector's pick is taken unless another repair reads clearly better.
[[nodiscard]] GarblingGuess guessGarbling(std::string_view bytes,
                                          const CharsetDetector& detector = {});

// Below this confidence a guess has not clearly won: the next repair that gives another
// text is worth naming too.
inline constexpr double kClearConfidence = 0.9;

// The best candidate that gives back another text than the best one, when the best has
// not clearly won; nothing otherwise.
[[nodiscard]] const GarblingCandidate* closeRival(const GarblingGuess& guess);

// The score of Windows-1251 text, higher for more natural text, in the language it reads
// best in: its letter pairs, the case of its letters and its runs of letters, in nats.
[[nodiscard]] double naturalTextScore(std::string_view cp1251Text);

// True when the text is well-formed UTF-8 (a character cut at its end aside) with at least
// one character beyond ASCII.
[[nodiscard]] bool isUtf8Text(std::string_view bytes);

} // namespace vexlora
