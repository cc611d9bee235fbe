// Garblings built step by step by iconv, as the programs that made them would, and the
// repairs the guess names for them.

#include "core/guess/codepage_guess.hpp"

#include "core/decode/decode.hpp"
#include "core/table/codepage.hpp"
#include "support/iconv_text.hpp"
#include "support/repaired_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace vexlora;
using vexlora::test::decoded;
using vexlora::test::decodedWithReplacement;
using vexlora::test::encoded;
using vexlora::test::encodedOrQuestionMarks;
using vexlora::test::repaired;

namespace {

// Russian without "ё" and the capital "И", whose bytes some of the pages below lack.
const std::string kRussian = "Съешь же еще этих мягких французских булок, да выпей чаю. Широкая "
                             "электрификация южных губерний даст мощный толчок подъему сельского "
                             "хозяйства.";
const std::string kUkrainian = "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів! Жебракують "
                               "філософи при ґанку церкви в Гадячі.";
const std::string kCapitals = "Отобразить число строк. Форма ввода не найдена.";
const std::string kSerbian = "Љубазни фењерџија чађавог лица хоће да ми покаже штос. Ђаче, уштеди "
                             "плаћајући жутим џепом.";

// Windows-1251 text of `utf8` shown as `page` and saved as `savedIn`.
std::string shownAndSaved(const std::string& bytes, const char* page, const char* savedIn) {
    return encodedOrQuestionMarks(decoded(bytes, page), savedIn);
}

struct KindCase {
    const char* what;
    std::string bytes;
    Garbling expected;
};

TEST(Garbling, EachKindIsRepairedBackToTheText) {
    const std::string cp1251 = encoded(kRussian, "WINDOWS-1251");
    const std::string utf8 = kRussian;
    const KindCase cases[] = {
        {"KOI8-R read as Windows-1251", encoded(kRussian, "KOI8-R"), {{}, false, "KOI8-R", {}}},
        {"Ukrainian in KOI8-U", encoded(kUkrainian, "KOI8-U"), {{}, false, "KOI8-U", {}}},
        {"Serbian in MacCyrillic",
         encoded(kSerbian, "MACCYRILLIC"),
         {{}, false, "MacCyrillic", {}}},
        {"Windows-1251 shown as KOI8-R, saved",
         shownAndSaved(cp1251, "KOI8-R", "WINDOWS-1251"),
         {{}, false, {}, {"KOI8-R"}}},
        {"Windows-1251 shown as ISO-8859-5, saved",
         shownAndSaved(cp1251, "ISO-8859-5", "WINDOWS-1251"),
         {{}, false, {}, {"ISO-8859-5"}}},
        // MacCyrillic shares the small letters: the capitals read as others ("Этобразить",
        // "Дисло", "Сорма") tell it from MacCyrillic read as Windows-1251.
        {"Windows-1251 shown as MacCyrillic, saved",
         shownAndSaved(encoded(kCapitals, "WINDOWS-1251"), "MACCYRILLIC", "WINDOWS-1251"),
         {{}, false, {}, {"MacCyrillic"}}},
        {"UTF-8", utf8, {{}, true, {}, {}}},
        {"UTF-8 shown as Windows-1251, saved as UTF-8",
         decoded(encodedOrQuestionMarks(utf8, "UTF-8"), "WINDOWS-1251"),
         {{"WINDOWS-1251"}, true, {}, {}}},
        {"Serbian UTF-8 shown as Windows-1251 with U+FFFD for 0x98, saved as UTF-8",
         decodedWithReplacement(kSerbian),
         {{"WINDOWS-1251"}, true, {}, {}}},
        {"UTF-8 shown as KOI8-R, saved as UTF-8",
         decoded(utf8, "KOI8-R"),
         {{"KOI8-R"}, true, {}, {}}},
        {"Windows-1251 shown as Windows-1252, saved as UTF-8",
         decoded(cp1251, "WINDOWS-1252"),
         {{"WINDOWS-1252"}, false, {}, {}}},
        {"KOI8-R shown as Windows-1251, saved as UTF-8",
         decoded(encoded(kRussian, "KOI8-R"), "WINDOWS-1251"),
         {{}, true, "KOI8-R", {}}},
        {"Windows-1251 shown as ISO-8859-5 and then as KOI8-R",
         shownAndSaved(shownAndSaved(cp1251, "ISO-8859-5", "WINDOWS-1251"), "KOI8-R",
                       "WINDOWS-1251"),
         {{}, false, {}, {"ISO-8859-5", "KOI8-R"}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GarblingGuess guess = guessGarbling(c.bytes);
        ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
        const GarblingCandidate& best = guess.ranked.front();
        // Right when it gives back what the true chain's repair gives back.
        EXPECT_EQ(repaired(c.bytes, best.garbling), repaired(c.bytes, c.expected))
            << "guessed " << describeGarbling(best.garbling);
        EXPECT_GT(best.confidence, 0.5);
    }
    // Where nothing was lost on the way, the text as it was written.
    EXPECT_EQ(repaired(decoded(cp1251, "WINDOWS-1252"), {{"WINDOWS-1252"}, false, {}, {}}), cp1251);
    EXPECT_EQ(repaired(decoded(utf8, "KOI8-R"), {{"KOI8-R"}, true, {}, {}}), cp1251);
    // U+FFFD stood for the only byte Windows-1251 leaves undefined: "ј" and "И" come back.
    EXPECT_EQ(repaired(decodedWithReplacement(kSerbian), {{"WINDOWS-1251"}, true, {}, {}}),
              encoded(kSerbian, "WINDOWS-1251"));
}

TEST(Garbling, AMailShownAsKoi8AndSavedIsNotTakenForKoi8) {
    // Once named KOI8-R with full confidence, whose table made it worse.
    const std::string bytes = encoded("оПХБЕР, ЙЮЙ ДЕКЮ?", "WINDOWS-1251");
    const GarblingGuess guess = guessGarbling(bytes);
    ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
    EXPECT_EQ(repaired(bytes, guess.ranked.front().garbling),
              encoded("Привет, как дела?", "WINDOWS-1251"))
        << describeGarbling(guess.ranked.front().garbling);
    for (const GarblingCandidate& candidate : guess.ranked) {
        if (candidate.garbling == Garbling{{}, false, "KOI8-R", {}}) {
            EXPECT_LT(candidate.confidence, 0.5);
        }
    }
}

TEST(Garbling, TextThatLostLettersOnTheWayIsStillRepaired) {
    static constexpr const char* kSerbianCell =
        "Изаберите ћелију у којој ће бити приказан резултат.";
    // A save in Windows-1251 of what a page showed puts "?" for each character Windows-1251
    // lacks: a third of the letters below. Such a "?" between letters once scored as a
    // question mark, so that readings of no letters at all, CP866's box drawing among them,
    // won with full confidence.
    const auto twice = [](const char* text, const char* first, const char* second) {
        return shownAndSaved(shownAndSaved(encoded(text, "WINDOWS-1251"), first, "WINDOWS-1251"),
                             second, "WINDOWS-1251");
    };
    const KindCase cases[] = {
        {"CP866, then KOI8-R",
         twice("Откройте окно настроек и выберите шрифт для текста.", "CP866", "KOI8-R"),
         {{}, false, {}, {"CP866", "KOI8-R"}}},
        {"CP866, then KOI8-R, question marks kept",
         twice("Используйте это поле, чтобы выбрать нужный файл?", "CP866", "KOI8-R"),
         {{}, false, {}, {"CP866", "KOI8-R"}}},
        {"CP855, then CP866",
         twice("Съешь же еще этих мягких французских булок, да выпей чаю.", "CP855", "CP866"),
         {{}, false, {}, {"CP855", "CP866"}}},
        // Read as Windows-1251 that nothing garbled, it would only start with a small letter.
        {"MacCyrillic once, the one capital first and every \"і\" lost",
         shownAndSaved(encoded("Якщо увімкнено, вміст комірки буде видно.", "WINDOWS-1251"),
                       "MACCYRILLIC", "WINDOWS-1251"),
         {{}, false, {}, {"MacCyrillic"}}},
        {"CP866 once, the capitals lost",
         shownAndSaved(encoded(kCapitals, "WINDOWS-1251"), "CP866", "WINDOWS-1251"),
         {{}, false, {}, {"CP866"}}},
        // A "?" stands for what its chain loses, as often as text holds that where the "?"
        // stands. Counted alike for every chain that saved in Windows-1251, these were read
        // as a chain through MacCyrillic, which turns "ћ" into "М", and as the reverse of
        // KOI8-R alone, which loses no "і" and leaves the first letter small.
        {"CP866 once, every \"ј\" lost",
         shownAndSaved(encoded(kSerbianCell, "WINDOWS-1251"), "CP866", "WINDOWS-1251"),
         {{}, false, {}, {"CP866"}}},
        {"CP855 once, every \"ј\" lost",
         shownAndSaved(encoded(kSerbianCell, "WINDOWS-1251"), "CP855", "WINDOWS-1251"),
         {{}, false, {}, {"CP855"}}},
        {"MacCyrillic, then KOI8-R, every \"і\" lost",
         twice("Якщо увімкнено, програма перевіряє правопис під час введення.", "MACCYRILLIC",
               "KOI8-R"),
         {{}, false, {}, {"MacCyrillic", "KOI8-R"}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes.find('?'), std::string::npos);
        const GarblingGuess guess = guessGarbling(c.bytes);
        ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
        EXPECT_EQ(repaired(c.bytes, guess.ranked.front().garbling), repaired(c.bytes, c.expected))
            << "guessed " << describeGarbling(guess.ranked.front().garbling);
    }
}

TEST(Garbling, PlainUtf8WithCharactersThePagesLackStaysUtf8) {
    // Each was once taken for text of a page shown as that page, or as its near twin, and
    // saved as UTF-8: readings that lose the marks the page lacks.
    const char* const texts[] = {
        "Нажмите “ OK ” для продолжения",
        "тьківського “ Автоматичне форматування документа",
        "Број 1, број 2,… су бројчани аргументи који представљају популацију.",
        "Число ≈ 3,14 → результат",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const GarblingGuess guess = guessGarbling(text);
        ASSERT_EQ(guess.outcome, GarblingGuess::Outcome::Guessed);
        EXPECT_EQ(describeGarbling(guess.ranked.front().garbling), "UTF-8 read as WINDOWS-1251");
    }
}

TEST(Garbling, NamesTheChainAndItsRepair) {
    const struct {
        Garbling garbling;
        const char* words;
        const char* repair;
    } cases[] = {
        {{}, "WINDOWS-1251", "windows-1251.charset"},
        {{{}, false, "KOI8-R", {}}, "KOI8-R read as WINDOWS-1251", "koi8-r.charset"},
        {{{}, false, {}, {"KOI8-R"}},
         "WINDOWS-1251 shown as KOI8-R, saved as WINDOWS-1251",
         "windows-1251-shown-as-koi8-r.charset"},
        {{{}, false, {}, {"CP866", "KOI8-R"}},
         "WINDOWS-1251 shown as CP866, saved as WINDOWS-1251, shown as KOI8-R, saved as "
         "WINDOWS-1251",
         "--shown-as=CP866 --shown-as=KOI8-R"},
        {{{}, true, {}, {}}, "UTF-8 read as WINDOWS-1251", "--from-utf8"},
        {{{"KOI8-R"}, true, {}, {}},
         "UTF-8 shown as KOI8-R, saved as UTF-8",
         "--shown-as-utf8=KOI8-R --from-utf8"},
        {{{"WINDOWS-1252"}, false, {}, {}},
         "WINDOWS-1251 shown as WINDOWS-1252, saved as UTF-8",
         "--shown-as-utf8=WINDOWS-1252"},
        {{{}, true, "KOI8-R", {}},
         "KOI8-R shown as WINDOWS-1251, saved as UTF-8",
         "--from-utf8 --codepage=KOI8-R"},
        {{{"WINDOWS-1252"}, false, "KOI8-R", {}},
         "KOI8-R shown as WINDOWS-1252, saved as UTF-8",
         "--shown-as-utf8=WINDOWS-1252 --codepage=KOI8-R"},
        {{{}, true, {}, {"MacCyrillic"}},
         "WINDOWS-1251 shown as MacCyrillic, saved as WINDOWS-1251, then converted to UTF-8",
         "--from-utf8 --shown-as=MacCyrillic"},
        {{{}, false, "CP866", {"KOI8-R"}},
         "CP866 read as WINDOWS-1251, shown as KOI8-R, saved as WINDOWS-1251",
         "--codepage=CP866 --shown-as=KOI8-R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(describeGarbling(c.garbling), c.words);
        EXPECT_EQ(repairText(c.garbling), c.repair);
        EXPECT_EQ(repairIsOneTable(c.garbling), c.garbling.utf8ShownAs.empty() && !c.garbling.utf8);
    }
}

// The reverse set of every page, against iconv's reading of each Windows-1251 byte there.
TEST(Garbling, ReverseSetsPutEachShownCharacterBack) {
    for (const std::string_view name : supportedCodePageNames()) {
        SCOPED_TRACE(std::string(name));
        const std::string converter = name == "MacCyrillic" ? "MACCYRILLIC" : std::string(name);
        const SubstitutionTable reverse = *reverseCodePageTable(name);
        EXPECT_EQ(reverse.entries[0], "{0}");
        for (int b = 1; b < 256; ++b) {
            SCOPED_TRACE(b);
            const std::string byte(1, static_cast<char>(b));
            if (name == "WINDOWS-1251" && b == 0x98)
                continue; // undefined in the page, which iconv refuses
            const std::string saved =
                encodedOrQuestionMarks(decoded(byte, converter.c_str()), "WINDOWS-1251");
            if (saved != "?") {
                EXPECT_EQ(reverse.entries[static_cast<unsigned char>(saved[0])], byte);
            }
        }
        EXPECT_EQ(reverse.entries['?'], "?");
    }
    // "я" shown by a MacCyrillic of Mac OS 9 or later, which has the euro sign at 0xFF where
    // the C library has the currency sign, goes back too.
    const SubstitutionTable mac = *reverseCodePageTable("MacCyrillic");
    EXPECT_EQ(mac.entries[0x88], "\xFF");
    EXPECT_EQ(mac.entries[0xA4], "\xFF");
    EXPECT_EQ(pageEncoder("MacCyrillic")->byteOf(U'\u20AC'), 0xFF);
}

TEST(Garbling, PutInFrontSendsBytesThroughTheFirstTable) {
    SubstitutionTable table = identityTable();
    setEntry(table, 'a', "[a]");
    SubstitutionTable first = identityTable();
    setEntry(first, 'b', "ab");
    setEntry(first, 'c', "");
    putInFront(table, first);
    EXPECT_EQ(decodeText(table, "abcd"), "[a][a]bd");
    EXPECT_EQ(table.entries[0], "{0}");
}

} // namespace
