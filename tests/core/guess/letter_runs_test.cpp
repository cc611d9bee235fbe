#include "core/guess/letter_runs.hpp"

#include "core/ansi/ansi.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace vexlora;

namespace {

// The filter hash of a whole word, or of the four letters of `four`, as the guess reads them.
std::uint32_t wordHash(const std::string& utf8) {
    std::uint32_t run = kRunStart;
    for (const char c : utf8ToCp1251(utf8))
        run = runWith(run, letterPairClass(static_cast<unsigned char>(c)));
    return filterHash(run);
}

std::uint32_t fourHash(const std::string& utf8) {
    std::uint32_t packed = 0;
    for (const char c : utf8ToCp1251(utf8))
        packed = packed << 8 | letterPairClass(static_cast<unsigned char>(c));
    return filterHash(packed);
}

TEST(RunFilter, HoldsWhatWasAddedAndNothingElseWhenEmpty) {
    RunFilter filter;
    for (std::uint32_t hash = 1; hash < 200000; hash += 997)
        EXPECT_FALSE(filter.contains(filterHash(hash)));
    for (std::uint32_t hash = 1; hash < 200000; hash += 997)
        filter.add(filterHash(hash));
    for (std::uint32_t hash = 1; hash < 200000; hash += 997)
        EXPECT_TRUE(filter.contains(filterHash(hash))) << hash;
}

// The table is counted as the guess reads text: common words and runs of the catalogs are
// there, whatever their case.
TEST(LetterRuns, HoldTheCommonWordsAndRunsOfEachLanguage) {
    const struct {
        std::size_t language;
        const char* word;
        const char* four;
    } cases[] = {
        {0, "Число", "откр"}, {1, "файл", "ання"},     {2, "файл", "ванн"},
        {3, "файл", "ване"},  {4, "датотека", "ција"}, {5, "датотека", "ција"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kLanguageModels[c.language].name);
        EXPECT_TRUE(kLetterRuns[c.language].words.contains(wordHash(c.word)));
        EXPECT_TRUE(kLetterRuns[c.language].fourLetters.contains(fourHash(c.four)));
    }
}

} // namespace
