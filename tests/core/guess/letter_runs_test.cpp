#include "core/guess/letter_runs.hpp"

#include "core/ansi/ansi.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace vexlora;

namespace {

// The filter hash of the four letters of `four`, as the guess reads them.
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

// The table is counted as the guess reads text: common runs of the catalogs are there,
// whatever their case.
TEST(FourLetterRuns, HoldTheCommonRunsOfEachLanguage) {
    const char* const runs[] = {"Откр", "ання", "ванн", "ване", "ција", "ција"};
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
        SCOPED_TRACE(kLanguageModels[l].name);
        EXPECT_TRUE(kFourLetterRuns[l].contains(fourHash(runs[l])));
    }
}

} // namespace
