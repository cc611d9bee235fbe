#include "core/guess/codepage_guess.hpp"

#include "core/decode/decode.hpp"
#include "core/guess/letter_pairs.hpp"
#include "core/table/codepage.hpp"
#include "support/iconv_text.hpp"
#include "support/repaired_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vexlora;
using vexlora::test::decoded;
using vexlora::test::encoded;
using vexlora::test::repaired;

namespace {

// Whether the guessed page reads the bytes as the true one does.
bool readsRight(const Garbling& guessed, std::string_view truth, const std::string& bytes) {
    return repaired(bytes, guessed) == decodeText(*codePageTable(truth), bytes);
}

struct TextCase {
    const char* what;
    std::string utf8;
};

const TextCase kTexts[] = {
    {"a Russian sentence", "Съешь же ещё этих мягких французских булок, да выпей чаю."},
    {"a short line", "Привет, как дела?"},
    {"one word in capitals", "ВНИМАНИЕ"},
    {"a line with Latin and digits", "Файл config.txt не найден (код 404)"},
    {"Ukrainian", "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!"},
    {"several lines", "Мороз и солнце; день чудесный!\r\nЕще ты дремлешь, друг прелестный -\r\n"
                      "Пора, красавица, проснись.\r\n"},
};

// iconv's names for the supported pages, in the order supportedCodePageNames gives them.
const char* const kConverters[] = {"KOI8-R",      "KOI8-U", "CP866",       "ISO-8859-5",
                                   "MACCYRILLIC", "CP855",  "WINDOWS-1251"};

TEST(CodePageGuess, ReadsFixedTextsRightInEveryPage) {
    const auto names = supportedCodePageNames();
    for (const TextCase& text : kTexts) {
        for (std::size_t p = 0; p < names.size(); ++p) {
            // Some Ukrainian letters are missing from these pages.
            if (text.what == std::string("Ukrainian") &&
                (names[p] == "KOI8-R" || names[p] == "CP866" || names[p] == "ISO-8859-5" ||
                 names[p] == "CP855"))
                continue;
            SCOPED_TRACE(std::string(text.what) + " in " + std::string(names[p]));
            const std::string bytes = encoded(text.utf8, kConverters[p]);
            const GarblingGuess guess = guessGarbling(bytes);
            ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
            EXPECT_TRUE(readsRight(guess.ranked[0].garbling, names[p], bytes))
                << "guessed " << describeGarbling(guess.ranked[0].garbling);
            EXPECT_GT(guess.ranked[0].confidence, 0.5);
            EXPECT_LE(guess.ranked[0].confidence, 1.0);
        }
    }
}

TEST(CodePageGuess, PagesThatReadTheTextAlikeShareTheirConfidence) {
    // Russian text is the same bytes in KOI8-R and KOI8-U.
    const GarblingGuess guess = guessGarbling(encoded("Привет, как дела?", "KOI8-R"));
    ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
    EXPECT_EQ(guess.ranked[0].garbling.writtenIn, "KOI8-R");
    EXPECT_EQ(guess.ranked[1].garbling.writtenIn, "KOI8-U");
    EXPECT_EQ(guess.ranked[0].confidence, guess.ranked[1].confidence);
    EXPECT_EQ(guess.ranked[0].score, guess.ranked[1].score);
    EXPECT_EQ(guess.ranked[0].textId, guess.ranked[1].textId);
    // Each text's share once: together they make 1.
    std::map<std::uint64_t, double> shares;
    for (const GarblingCandidate& candidate : guess.ranked)
        shares[candidate.textId] = candidate.confidence;
    double total = 0;
    for (const auto& [text, share] : shares)
        total += share;
    EXPECT_NEAR(total, 1.0, 1e-9);
}

// Every charset a detector could name.
std::vector<std::string_view> everyCharset() {
    std::vector<std::string_view> names = supportedCodePageNames();
    names.push_back("UTF-8");
    return names;
}

// A detector that names `page` for any bytes.
CharsetDetector picking(std::string_view page) {
    return {[page] { return page; }, everyCharset()};
}

Garbling readAs(std::string_view page) {
    return Garbling{{}, false, page == "WINDOWS-1251" ? std::string_view() : page, {}};
}

TEST(CodePageGuess, TakesTheDetectorsPickOnlyWhenTheLetterPairsFindItAsGood) {
    const std::string bytes = encoded("Съешь же ещё этих мягких французских булок", "CP866");
    EXPECT_EQ(guessGarbling(bytes, picking("KOI8-R")).ranked[0].garbling, readAs("CP866"));
    EXPECT_EQ(guessGarbling(bytes, picking("CP866")).ranked[0].garbling, readAs("CP866"));
    EXPECT_EQ(guessGarbling(bytes, picking("not a page")).ranked[0].garbling, readAs("CP866"));
    // Small letters but "я" are the same bytes in Windows-1251 and MacCyrillic: the pick decides.
    const std::string tie = encoded("да", "WINDOWS-1251");
    EXPECT_EQ(guessGarbling(tie, picking("MacCyrillic")).ranked[0].garbling, readAs("MacCyrillic"));
    EXPECT_EQ(guessGarbling(tie, picking("WINDOWS-1251")).ranked[0].garbling,
              readAs("WINDOWS-1251"));
}

// The detector costs more than the rest of the guess: a text whose best reading wins
// clearly never asks it.
TEST(CodePageGuess, AsksTheDetectorOnlyAboutNearTies) {
    int asked = 0;
    const CharsetDetector counting = {[&asked] {
                                          ++asked;
                                          return std::string_view("MacCyrillic");
                                      },
                                      everyCharset()};
    const std::string clear = encoded("Съешь же ещё этих мягких французских булок", "CP866");
    EXPECT_EQ(guessGarbling(clear, counting).ranked[0].garbling, readAs("CP866"));
    EXPECT_EQ(asked, 0);
    const std::string tie = encoded("да", "WINDOWS-1251");
    EXPECT_EQ(guessGarbling(tie, counting).ranked[0].garbling, readAs("MacCyrillic"));
    EXPECT_EQ(asked, 1);
}

// Russian text reads alike in KOI8-R and KOI8-U: a detector that never names KOI8-U could
// not move it ahead, and is not asked.
TEST(CodePageGuess, AsksTheDetectorOnlyAboutTiesWithAPageItCanName) {
    int asked = 0;
    const auto detector = [&asked](std::vector<std::string_view> names) {
        return CharsetDetector{[&asked] {
                                   ++asked;
                                   return std::string_view("KOI8-R");
                               },
                               std::move(names)};
    };
    const std::string russian = encoded("Съешь же ещё этих мягких французских булок", "KOI8-R");
    std::vector<std::string_view> withoutKoi8U = everyCharset();
    std::erase(withoutKoi8U, "KOI8-U");
    EXPECT_EQ(guessGarbling(russian, detector(withoutKoi8U)).ranked[0].garbling, readAs("KOI8-R"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(guessGarbling(russian, detector(everyCharset())).ranked[0].garbling,
              readAs("KOI8-R"));
    EXPECT_EQ(asked, 1);
}

// Windows-1251 and MacCyrillic share the small letters but "я", which MacCyrillic has
// where Windows-1251 has "Я": in these texts only the capitals tell them apart.
TEST(CodePageGuess, CapitalsTellWindows1251FromMacCyrillic) {
    const char* const texts[] = {
        "Я знаю, что ты придешь.",          // "Я" starts the text
        "- Я устал.\n- Я тоже.",            // and lines after a dash
        "он ушел. Я остался",               // and a sentence
        "и ты, и я, и все мы",              // a small "я" inside a sentence
        "моя семья",                        // and at the end of words
        "ПРОСЬБА НЕ КУРИТЬ. ЗА ДВЕРЬЮ ЯМА", // a capital "Я" among capitals
    };
    for (const char* text : texts) {
        for (const auto& [page, other] :
             {std::pair{"WINDOWS-1251", "MacCyrillic"}, std::pair{"MacCyrillic", "WINDOWS-1251"}}) {
            SCOPED_TRACE(std::string(text) + " in " + page);
            const std::string bytes =
                encoded(text, page == std::string("MacCyrillic") ? "MACCYRILLIC" : page);
            // Also when the detector names the other page.
            for (const char* detectorPick : {"", other}) {
                const GarblingGuess guess = guessGarbling(bytes, picking(detectorPick));
                ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
                EXPECT_TRUE(readsRight(guess.ranked[0].garbling, page, bytes))
                    << "guessed " << describeGarbling(guess.ranked[0].garbling)
                    << " with the detector's " << detectorPick;
            }
        }
    }
}

// Windows-1251 text shown as MacCyrillic and saved gives back the small letters as they
// were and the capitals as others: where a word's first letter is the one capital, the
// word the catalogs hold tells the repair from MacCyrillic read as Windows-1251 ("Дисло",
// "Сормат"), which the letters alone take it for.
TEST(CodePageGuess, CommonWordsTellTheCapitalATextStartsWith) {
    for (const char* text : {"Число строк в таблице.", "Формат даты и времени."}) {
        SCOPED_TRACE(text);
        const std::string cp1251 = encoded(text, "WINDOWS-1251");
        const std::string bytes = encoded(decoded(cp1251, "MACCYRILLIC"), "WINDOWS-1251");
        const GarblingGuess guess = guessGarbling(bytes);
        ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
        EXPECT_EQ(repaired(bytes, guess.ranked[0].garbling), cp1251)
            << "guessed " << describeGarbling(guess.ranked[0].garbling);
    }
}

// An initial before a full stop, "А.", is common where a sign such as "«" before one is
// not: the attribution tells MacCyrillic read as Windows-1251 from the reading with other
// capitals, "Стение ... «.Н.Холстой", which the letters of the words alone take it for.
TEST(CodePageGuess, InitialsTellTheCapitalsOfAnAttribution) {
    const char* const text = "Чтение делает человека знающим. -- А.Н.Толстой";
    const std::string bytes = encoded(text, "MACCYRILLIC");
    const GarblingGuess guess = guessGarbling(bytes);
    ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
    EXPECT_EQ(repaired(bytes, guess.ranked[0].garbling), encoded(text, "WINDOWS-1251"))
        << "guessed " << describeGarbling(guess.ranked[0].garbling);
}

TEST(CodePageGuess, SaysSoWhenThereIsNothingToGuess) {
    const struct {
        const char* what;
        std::string bytes;
        GarblingGuess::Outcome outcome;
    } cases[] = {
        {"empty", "", GarblingGuess::Outcome::NoCyrillicLetters},
        {"English", "The quick brown fox.\r\n", GarblingGuess::Outcome::NoCyrillicLetters},
        {"control bytes", std::string("\0\x01\x1B[0m\x7F", 7),
         GarblingGuess::Outcome::NoCyrillicLetters},
        {"UTF-8 Russian", "Привет, мир", GarblingGuess::Outcome::Guessed},
        {"UTF-8 without Cyrillic", "café ½", GarblingGuess::Outcome::Guessed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GarblingGuess guess = guessGarbling(c.bytes);
        EXPECT_EQ(guess.outcome, c.outcome);
        EXPECT_EQ(guess.ranked.empty(), c.outcome != GarblingGuess::Outcome::Guessed);
    }
}

TEST(CodePageGuess, ScorePrefersNaturalText) {
    const std::pair<const char*, const char*> pairs[] = {
        {"Привет, как дела?", "пРИВЕТ, КАК ДЕЛА?"}, // KOI8-R read as Windows-1251 swaps case
        {"я знаю", "Я зНАЮ"},
        {"Вот и всё.", "‚от и всЄ."}, // MacCyrillic read as Windows-1251
        {"«Слово»", "»Слово«"},
        {"мышь", "мыъь"},
        // Capitals where texts have them, and not inside words after a small letter.
        {"Я знаю.", "я знаю."},
        {"Он ушел. Я остался.", "Он ушел. я остался."},
        {"Он ушел.\r\nЯ остался.", "Он ушел.\r\nя остался."},
        {"моя", "моЯ"},
        {"НЕ КУРИТЬ", "НЕ кУРИТЬ"},
        {"Я не", "я не"},
        // Words start with "сн", not with "чн", the commoner pair.
        {"Снимите флажок", "Чнимите флажок"},
        // Runs of letters real text holds, where the pairs alone prefer the other.
        {"Число степеней свободы", "Дисло степеней свободы"},
        {"Отобразить таблицу", "Этобразить таблицу"},
        {"Форма ввода", "Сорма ввода"},
    };
    for (const auto& [natural, garbled] : pairs) {
        SCOPED_TRACE(natural);
        EXPECT_GT(naturalTextScore(utf8ToCp1251(natural)), naturalTextScore(utf8ToCp1251(garbled)));
    }
    EXPECT_EQ(naturalTextScore(""), 0.0);
    EXPECT_LT(naturalTextScore("a"), 0.0);
}

TEST(CodePageGuess, CaseContextFollowsSentencesWordsAndLines) {
    const std::pair<const char*, CaseContext> cases[] = {
        {"", kSentenceStart},
        {"- ", kSentenceStart}, // a dash of dialogue leaves the start as it was
        {"Конец. ", kSentenceStart},
        {"Конец?! «", kSentenceStart},
        {"Конец…\r\n  ", kSentenceStart},
        {"конец\r\n", kLineStart},
        {"конец\n\n", kLineStart},
        {"т.", kRightAfterStop},
        {"слово ", kWordAfterSmall},
        {"слово, ", kWordAfterSmall},
        {"слово\xC2\xA0", kWordAfterSmall}, // a no-break space is a blank
        {"Я ", kWordAfterInitial},
        {"ОН ", kWordAfterCapitals},
        {"в 1999 ", kWordAfterOther},
        {"сло", kAfterSmall},
        {"file", kAfterSmall}, // Latin letters set the context too
        {"кто-", kAfterSmall},
        {"Я", kAfterInitial},
        {"ОН", kAfterCapitals},
        {"ICMP-", kAfterCapitals},
        {"в 19", kAfterOther},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        CaseContext context = kSentenceStart;
        for (const char c : utf8ToCp1251(text))
            context = nextCaseContext(context, caseRole(static_cast<unsigned char>(c)));
        EXPECT_EQ(context, expected);
    }
}

TEST(CodePageGuess, TellsUtf8Text) {
    const std::pair<std::string, bool> cases[] = {
        {"Привет", true},
        {"abc Ёё", true},
        {"Ӂ", true}, // U+04C1, the end of the Cyrillic block
        {"abc", false},
        {"café", true},
        {"При\xD0", true}, // a letter cut at the end
        {"\xD0", true},
        {"\xD0\x9F\xC0\x80", false},         // an overlong sequence
        {"\xED\xA0\x80 Я", false},           // a surrogate
        {"Я\x80", false},                    // a lone continuation byte
        {"\xCF\xF0\xE8\xE2\xE5\xF2", false}, // Windows-1251
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(isUtf8Text(bytes), expected);
    }
}

} // namespace
