#pragma once
// The recoder's side of the guess: the input as the table reads it, the lines --guess
// prints, and what the recoding takes from the guessed repair.

#include "recode_options.hpp"
#include "recode_pipeline.hpp"

#include "core/guess/codepage_guess.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

// The failure to report for a code page whose converter the C library lacks.
[[nodiscard]] std::string noConverterFailure(std::string_view page);

// Adds the UTF-8 readings of the input in the order they apply: the pages the text was
// shown as and saved as UTF-8 (given in the order of those mistakes) undone the last
// first, then UTF-8 read as Windows-1251 when `utf8`. Names as shownAsPageNames spells
// them. Returns the failure to report: a page whose converter the C library lacks.
[[nodiscard]] std::optional<std::string>
addUtf8Stages(const std::vector<std::string_view>& shownAsUtf8, bool utf8,
              std::vector<Utf8Stage>& stages);

// The guess over the first bytes of the input, read through the user's UTF-8 readings
// first, with the detector's pick.
[[nodiscard]] GarblingGuess guessPrefix(std::string_view prefix,
                                        const std::vector<Utf8Stage>& stages);

// One line of --guess: the garbling in words, its repair and the confidence.
[[nodiscard]] std::string guessLine(const GarblingCandidate& candidate);

// What --guess prints: the best repair, and the next one that gives another text when
// neither clearly wins; every repair tried with `verbose`.
[[nodiscard]] std::string guessReport(const GarblingGuess& guess, bool verbose);

// The characters of the code page whose set the table is, if it is one.
[[nodiscard]] std::optional<PageCharacters> tablePageOf(const SubstitutionTable& table);

} // namespace vexlora
