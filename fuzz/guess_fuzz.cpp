// Any bytes: the guess names repairs or says there is nothing to guess, its scores are
// numbers, its confidences are shares that add up to one, and the same bytes give the same
// guess.

#include "core/guess/codepage_guess.hpp"
#include "fuzz_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

using namespace vexlora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const GarblingGuess guess = guessGarbling(bytes);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    FUZZ_REQUIRE(ascii == (guess.outcome == GarblingGuess::Outcome::NoCyrillicLetters));
    FUZZ_REQUIRE(ascii == guess.ranked.empty());
    if (ascii)
        return 0;

    std::map<std::uint64_t, double> shares;
    for (std::size_t i = 0; i < guess.ranked.size(); ++i) {
        const GarblingCandidate& c = guess.ranked[i];
        FUZZ_REQUIRE(std::isfinite(c.score));
        FUZZ_REQUIRE(c.confidence >= 0 && c.confidence <= 1);
        // With no detector to settle ties, best first.
        FUZZ_REQUIRE(i == 0 || guess.ranked[i - 1].score >= c.score);
        const auto [share, added] = shares.emplace(c.textId, c.confidence);
        FUZZ_REQUIRE(added || share->second == c.confidence);
    }
    double total = 0;
    for (const auto& [text, share] : shares)
        total += share;
    FUZZ_REQUIRE(std::abs(total - 1) < 1e-9);

    const GarblingGuess again = guessGarbling(bytes);
    FUZZ_REQUIRE(again.ranked.size() == guess.ranked.size());
    for (std::size_t i = 0; i < guess.ranked.size(); ++i) {
        FUZZ_REQUIRE(again.ranked[i].garbling == guess.ranked[i].garbling);
        FUZZ_REQUIRE(again.ranked[i].score == guess.ranked[i].score);
    }
    return 0;
}
