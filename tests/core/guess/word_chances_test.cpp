#include "core/guess/word_chances.hpp"

#include "core/ansi/ansi.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vexlora;

namespace {

// The hash of a word as the guess reads it, whatever its case.
std::uint32_t wordHash(const std::string& utf8) {
    std::uint32_t word = kWordStart;
    for (const char c : utf8ToCp1251(utf8))
        word = wordWith(word, letterPairClass(static_cast<unsigned char>(c)));
    return word;
}

double chanceOfCode(int code) {
    return WordChances::kLowestLogChance + code * WordChances::kLogChanceStep;
}

TEST(WordChances, GivesEachWordItHoldsItsChanceInItsLanguageAlone) {
    const auto table = std::make_unique<WordChances>();
    for (std::uint32_t word = 0; word < 3000; ++word)
        ASSERT_TRUE(table->add(word % kLanguageCount, word, static_cast<int>(word % 16)));
    for (std::uint32_t word = 0; word < 3000; ++word) {
        const std::size_t language = word % kLanguageCount;
        ASSERT_EQ(table->logChance(language, word), chanceOfCode(static_cast<int>(word % 16)));
        EXPECT_FALSE(table->logChance((language + 1) % kLanguageCount, word).has_value());
    }
    for (std::uint32_t word = 3000; word < 100000; ++word)
        EXPECT_FALSE(table->logChance(0, word).has_value()) << word;
}

TEST(WordChances, RefusesAWordWhenBothItsBucketsAreFullAndKeepsTheOthers) {
    const auto table = std::make_unique<WordChances>();
    std::vector<std::uint32_t> held;
    int refused = 0;
    for (std::uint32_t word = 0; word < 40000; ++word) {
        if (table->add(0, word, 7))
            held.push_back(word);
        else
            ++refused;
    }
    // 2^13 buckets of four slots hold 32768 words at most.
    EXPECT_GT(refused, 40000 - 32768 - 1);
    for (const std::uint32_t word : held)
        ASSERT_EQ(table->logChance(0, word), chanceOfCode(7)) << word;
}

// The table is counted from the catalogs as the guess reads text: their common words are
// there, in their languages, and a word a capital read wrong makes of one is not.
TEST(WordChances, HoldTheCommonWordsOfEachLanguage) {
    const char* const words[] = {"Число", "файл", "файл", "файл", "датотека", "датотека"};
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
        SCOPED_TRACE(kLanguageModels[l].name);
        EXPECT_TRUE(kWordChances.logChance(l, wordHash(words[l])).has_value());
    }
    EXPECT_FALSE(kWordChances.logChance(0, wordHash("Дисло")).has_value());
    EXPECT_GT(*kWordChances.logChance(0, wordHash("не")),
              *kWordChances.logChance(0, wordHash("число")));
}

} // namespace
