#pragma once
// Which of the code pages of codepage.hpp a text was written in, judged by how
// Russian or Ukrainian each page's table makes it read, capitals included.

#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

struct CodePageCandidate {
    std::string_view name; // as supportedCodePageNames spells it
    // The share of the letter-pair likelihood of the pages whose tables read the
    // text exactly as this one does (so Russian text gives KOI8-R and KOI8-U alike).
    double confidence;
    // The score the letter pairs give the text read through this page's table.
    double score;
};

struct CodePageGuess {
    enum class Outcome {
        Guessed,
        // No byte stands for a Cyrillic letter in any of the pages: nothing to tell them apart.
        NoCyrillicLetters,
        // Well-formed UTF-8 with Cyrillic letters, which is none of the pages.
        Utf8Text,
    };
    Outcome outcome = Outcome::Guessed;
    // Every page, best first, for Guessed.
    std::vector<CodePageCandidate> ranked;
};

// `detectorPick` is the page a general-purpose detector named for the same bytes
// (empty when it named none of ours): it is taken unless the letter pairs find
// another page clearly better.
[[nodiscard]] CodePageGuess guessCodePage(std::string_view bytes,
                                          std::string_view detectorPick = {});

// The letter-pair score of Windows-1251 text, higher for more natural text: the sum
// of kLetterPairScores over its neighbouring characters and of kCaseScores over its
// letters, in nats.
[[nodiscard]] double letterPairScore(std::string_view cp1251Text);

// True when the text is well-formed UTF-8 (a character cut at its end aside)
// with at least one Cyrillic letter.
[[nodiscard]] bool isCyrillicUtf8(std::string_view bytes);

} // namespace vexlora
