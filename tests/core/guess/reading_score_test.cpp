// How the scores read the "?" that a save put for a character the page it was shown in
// lacks: what the guess leaves out of the running relies on these holding.

#include "core/guess/lost_runs.hpp"
#include "core/guess/reading_score.hpp"

#include "core/table/codepage.hpp"
#include "support/iconv_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace vexlora;
using vexlora::test::decoded;
using vexlora::test::encoded;
using vexlora::test::encodedOrQuestionMarks;

namespace {

// What reading the page as Windows-1251 gives each byte: the save of Windows-1251 text
// shown as that page.
ByteReading savedAfterShownAs(const char* page) {
    return readingOfTable(*codePageTable(page));
}

ByteReading repairOf(const char* page) {
    return readingOfTable(*reverseCodePageTable(page));
}

} // namespace

TEST(ReadingScore, ALostCharacterScoresAsWhatTheSaveLosesWithinTheBoundOfThePairs) {
    // Runs of one, two and three lost characters: at the start, inside words, in a word of
    // capitals.
    const char* const texts[] = {
        "Вставка сторінки. Якщо увімкнено, вміст комірки буде видно.",
        "Изаберите ћелију у којој ће бити приказан резултат.",
        "ВНИМАНИЕ: ФАЙЛ НЕ НАЙДЕН. Проверьте имя и попробуйте ещё раз.",
    };
    const char* const pages[] = {"CP866", "KOI8-U", "MACCYRILLIC", "CP855"};
    for (const char* text : texts) {
        for (const char* page : pages) {
            SCOPED_TRACE(std::string(text) + " shown as " + page);
            const std::string bytes = encodedOrQuestionMarks(
                decoded(encoded(text, "WINDOWS-1251"), page), "WINDOWS-1251");
            const Reading reading = readingOf(repairOf(page));
            const BytePairs pairs(bytes);
            const LostCharacters lost = lostCharacters(savedAfterShownAs(page));
            const LanguageScores lacking = pairScores(reading, pairs);
            const LanguageScores bound = pairScores(reading, pairs, &lost);
            const ContextScores plain = contextScores(reading, bytes);
            const ContextScores context = contextScores(reading, bytes, &lost);
            for (std::size_t l = 0; l < kLanguageCount; ++l) {
                SCOPED_TRACE(kLanguageModels[l].name);
                // The case of a run's first character only lowers what the pairs gave it.
                EXPECT_LE(context.letters[l], plain.letters[l] + 1e-9);
                EXPECT_DOUBLE_EQ(context.words[l], plain.words[l]);
                // A lost character may still be one Windows-1251 lacks, so it never scores
                // below one.
                EXPECT_GE(bound[l] + context.letters[l] - plain.letters[l], lacking[l] - 1e-9);
                if (pairs.lostRuns().empty()) {
                    EXPECT_DOUBLE_EQ(bound[l], lacking[l]);
                }
            }
        }
    }
}

TEST(ReadingScore, EachFurtherLostCharacterOfALongRunScoresAlike) {
    // A text of nothing but "?" is scored as fast as a short one and as it would be one
    // character at a time.
    const Reading reading = readingOf(repairOf("CP866"));
    const LostCharacters lost = lostCharacters(savedAfterShownAs("CP866"));
    const auto total = [&](std::size_t run) {
        const std::string bytes =
            encoded("в", "WINDOWS-1251") + std::string(run, '?') + encoded("о", "WINDOWS-1251");
        const LanguageScores pairs = pairScores(reading, BytePairs(bytes), &lost);
        const ContextScores context = contextScores(reading, bytes, &lost);
        return pairs[0] + context.letters[0];
    };
    const double perCharacter = (total(200) - total(100)) / 100;
    EXPECT_LT(perCharacter, 0);
    EXPECT_NEAR((total(200'000) - total(100'000)) / 100'000, perCharacter, 1e-9);
}
