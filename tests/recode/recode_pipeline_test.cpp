/*
 * Holds the streaming RecodePipeline to the result of whole-text functions applied one after the
 * other. Tables and options go both to recodedAtOnce, which works out the expected bytes, and to
 * recodedInPieces, which feeds the same input in order in pieces of a given size and then calls
 * finish once. Equal results for different piece sizes and budgets show that no stage loses its
 * state at a cut. Further tests check the size of the pieces handed to the sink, the count of lost
 * characters and the end of the last line.
 */
#include "recode_pipeline.hpp"
#include "support/iconv_text.hpp"

#include "core/table/codepage.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace vexlora;

namespace {

// The text stages the tests vary; the page stages stay at their defaults.
TextOptions textOptions(std::optional<CapsMode> caps, std::int32_t width, bool fromUtf8,
                        bool toUtf8) {
    TextOptions options;
    options.caps = caps;
    // Zero leaves lines uncut, as the reference wraps only for a width above zero.
    options.width = width;
    if (fromUtf8)
        options.utf8Stages.emplace_back();
    options.toUtf8 = toUtf8;
    return options;
}

// One character in UTF-8, as iconv writes it.
std::string utf8Of(char32_t character) {
    // Shifting puts the lowest byte first whatever the byte order of the machine: U+2192 becomes
    // 92 21 00 00. The zero bytes are why the string below is built with its length.
    const char bytes[4] = {static_cast<char>(character), static_cast<char>(character >> 8),
                           static_cast<char>(character >> 16), static_cast<char>(character >> 24)};
    return test::converted(std::string(bytes, 4), "UTF-32LE", "UTF-8");
}

// The whole-text functions applied one after the other: what the pipeline must produce
// however its input is cut. The tables of these cases leave 0x98 to itself alone, so UTF-8
// into UTF-8 carries what Windows-1251 lacks on 0x98.
std::string recodedAtOnce(const SubstitutionTable& table, const TextOptions& options,
                          std::string_view input) {
    const bool fromUtf8 = !options.utf8Stages.empty();
    // Only an output in UTF-8 can take back what Windows-1251 lacks. Otherwise nothing is carried
    // and the null pointer below says so.
    const bool carrying = fromUtf8 && options.toUtf8;
    std::deque<char32_t> carried;
    std::string text(input);
    if (fromUtf8) {
        text.clear();
        appendUtf8AsCp1251(input, true, text, nullptr, carrying ? &carried : nullptr);
    }
    // The order counts: entries may grow to several characters or vanish, so capitals and line
    // widths have to be worked out on the decoded text.
    text = decodeText(table, text);
    if (options.caps == CapsMode::Sentences)
        text = capitaliseSentences(text);
    if (options.caps == CapsMode::Words)
        text = capitaliseWords(text);
    if (options.width > 0)
        text = wrapLines(text, options.width);
    if (!options.toUtf8)
        return text;
    std::string utf8;
    for (const char c : text) {
        // Capitals and wrapping keep the 0x98 bytes in order, so the first one takes the first
        // carried character, and so on. One such byte more than was carried would call front() on
        // an empty deque, which is undefined.
        if (carrying && c == '\x98') {
            utf8 += utf8Of(carried.front());
            carried.pop_front();
        } else {
            utf8 += cp1251ToUtf8(std::string(1, c));
        }
    }
    return utf8;
}

// pieceSize must be above zero, or the loop would not advance. The last piece may be shorter:
// "abcde" in twos goes in as "ab", "cd" and "e". Empty input goes straight to finish.
std::string recodedInPieces(const SubstitutionTable& table, const TextOptions& options,
                            std::string_view input, std::size_t pieceSize, std::size_t budget) {
    RecodePipeline pipeline(table, options, budget);
    std::string out;
    const OutputSink sink = [&out](std::string_view bytes) { out += bytes; };
    for (std::size_t at = 0; at < input.size(); at += pieceSize)
        pipeline.feed(input.substr(at, pieceSize), sink);
    pipeline.finish(sink);
    return out;
}

// Entries that give nothing, several characters, or a sentence end inside one entry, so that one
// input byte can change the state of the later stages more than once. The preset comes first, so
// the entries set after it stand.
SubstitutionTable mixedTable() {
    SubstitutionTable table = identityTable();
    applyPreset(table, PresetKind::BlankControls);
    setEntry(table, 'b', "");
    setEntry(table, 'c', "CCC");
    setEntry(table, 'd', "dd. d");
    setEntry(table, 0xE0, "\xC0\xC1\xC2 . \xE0\xE1\xE2 ");
    return table;
}

SubstitutionTable lowerLayoutTable() {
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, true);
    return table;
}

std::string everyByte() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

struct PipelineCase {
    const char* name;
    SubstitutionTable table;
    TextOptions options;
    std::string input;
};

TEST(RecodePipeline, WherePiecesAndStepsAreCutChangesNothing) {
    const PipelineCase cases[] = {
        {"identity over every byte", identityTable(), {}, everyByte()},
        {"mixed entries, sentences, width 7", mixedTable(),
         textOptions(CapsMode::Sentences, 7, false, false),
         "abcd. aa  ccb.\r\nd! \xE0 \xC0!  .. dcba \x01\x02 END. d"},
        {"mixed entries, words, width 1", mixedTable(),
         textOptions(CapsMode::Words, 1, false, false), "  a  bcd  e\xE0  \xE0x  "},
        {"words across a run of spaces", identityTable(),
         textOptions(CapsMode::Words, 0, false, false), "one    two   three    "},
        {"every byte, width 5", mixedTable(), textOptions(std::nullopt, 5, false, false),
         everyByte()},
        {"UTF-8 with malformed bytes, lower layout, sentences, width 4", lowerLayoutTable(),
         textOptions(CapsMode::Sentences, 4, true, true),
         "priwet. \xD0\x9F\xD1\x80\xD0\xB8! \xE2\x82\xAC \xF0\x9F\x98\x80 \x80\xBF \xE0\x80\x80 "
         "\xED\xA0\x80 \xC1\xBF \xF5 \xD0 a \xE2\x82 b \xC2\x98 end \xD0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = recodedAtOnce(c.table, c.options, c.input);
        // The piece size cuts the input and the budget cuts the decoding, so each is varied
        // against the other. The case of 256 bytes makes 3 * 256 = 768 runs.
        for (const std::size_t budget :
             {std::size_t{1}, std::size_t{13}, RecodePipeline::kDefaultDecodedBudget}) {
            for (std::size_t pieceSize = 1; pieceSize <= c.input.size(); ++pieceSize) {
                ASSERT_EQ(recodedInPieces(c.table, c.options, c.input, pieceSize, budget), expected)
                    << "pieces of " << pieceSize << ", budget " << budget;
            }
        }
    }
}

TEST(RecodePipeline, RandomLongInputGivesTheSameResultInAnyPieces) {
    std::mt19937 random(20261222);
    // An int distribution, since the standard does not allow one over a character type; each value
    // is narrowed to a byte below.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input(200000, '\0');
    for (char& c : input)
        c = static_cast<char>(byte(random));
    const SubstitutionTable table = mixedTable();
    for (const TextOptions& options :
         {textOptions(CapsMode::Sentences, 80, false, false),
          textOptions(CapsMode::Words, 3, true, true), textOptions(std::nullopt, 9, true, false),
          textOptions(CapsMode::Words, 0, false, true)}) {
        const std::string expected = recodedAtOnce(table, options, input);
        // The first three sizes do not divide 200000, so the last piece is short: 65536 leaves
        // 3392 bytes after three full pieces.
        for (const std::size_t pieceSize :
             {std::size_t{7}, std::size_t{4093}, std::size_t{65536}, input.size()}) {
            SCOPED_TRACE(pieceSize);
            EXPECT_EQ(recodedInPieces(table, options, input, pieceSize, 1000), expected);
        }
    }
}

// Long entries must not let one input piece decode into an output of any size.
TEST(RecodePipeline, HandsOutPiecesNoLargerThanTheBudget) {
    SubstitutionTable table = identityTable();
    for (int b = 0; b < 256; ++b)
        setEntry(table, static_cast<unsigned char>(b), std::string(10, static_cast<char>(b)));
    constexpr std::size_t budget = 100;
    for (const std::int32_t width : {0, 1}) {
        SCOPED_TRACE(width);
        RecodePipeline pipeline(table, textOptions(std::nullopt, width, false, false), budget);
        std::size_t largest = 0;
        std::size_t total = 0;
        const OutputSink sink = [&](std::string_view bytes) {
            largest = std::max(largest, bytes.size());
            total += bytes.size();
        };
        // One piece decodes to 10000 * 10 = 100000 bytes, a thousand times the budget, so a single
        // call has to hand it out in many parts.
        pipeline.feed(std::string(10000, 'x'), sink);
        pipeline.finish(sink);
        // Cutting adds CR LF after every byte at width 1.
        const std::size_t perByte = width == 1 ? 3 : 1;
        EXPECT_EQ(total, 100000 * perByte);
        // The budget bounds the decoded text before lines are cut: at width 1, 100 decoded bytes
        // may reach the sink as 300.
        EXPECT_LE(largest, budget * perByte);
    }
}

TEST(RecodePipeline, CarriesWhatWindows1251LacksOfUtf8InputToAnOutputThatHasIt) {
    const std::string lacking = "Итог → ő 日本 😀 \u0098 ╔═╗ √";
    SubstitutionTable elsewhere = identityTable();
    // A carried character would come out as "x" here, so nothing may be carried and both → and ő
    // are lost as "?".
    setEntry(elsewhere, 0x98, "x");
    SubstitutionTable alsoFromA = identityTable();
    // The 0x98 made from 'a' would be taken for the place of a carried character, so → has to be
    // lost instead.
    setEntry(alsoFromA, 'a', "\x98");
    TextOptions toCp866 = textOptions(std::nullopt, 0, true, false);
    toCp866.toCodePage = pageCharacters("CP866");
    // ISO-8859-5 read as Windows-1251 and saved as UTF-8, its set's placeholders (its C1
    // controls) among the carried characters.
    TextOptions iso = textOptions(std::nullopt, 0, true, true);
    iso.tablePage = pageCharacters("ISO-8859-5");
    // Ђ is byte 0x80 in Windows-1251, and ISO-8859-5 has the control U+0080 there, so each Ђ of
    // the input comes out as this.
    const std::string isoControl = test::decoded("\x80", "ISO-8859-5");
    const struct {
        const char* name;
        SubstitutionTable table;
        TextOptions options;
        std::string input;
        std::string expected;
        // Into CP866, → ő 日 本 😀 and U+0098 make 6, as that page has ╔ ═ ╗ and √. The input for
        // Windows-1251 has no U+0098, but those four are lost as well: 5 + 4 = 9.
        std::size_t lost;
    } cases[] = {
        {"into UTF-8, a malformed byte still lost", identityTable(),
         textOptions(CapsMode::Sentences, 0, true, true), lacking + "\xFF", lacking + "?", 1},
        {"into CP866", identityTable(), toCp866, lacking,
         test::encodedOrQuestionMarks(lacking, "CP866"), 6},
        // U+0098 is the one character iconv does not write there, and so is left out.
        {"into Windows-1251", identityTable(), textOptions(std::nullopt, 0, true, false),
         "Итог → ő 日本 😀 ╔═╗ √",
         test::encodedOrQuestionMarks("Итог → ő 日本 😀 ╔═╗ √", "WINDOWS-1251"), 9},
        {"a table that sends 0x98 elsewhere", elsewhere, textOptions(std::nullopt, 0, true, true),
         "Итог → ő", "Итог ? ?", 2},
        {"a table that gives 0x98 for another byte", alsoFromA,
         textOptions(std::nullopt, 0, true, true), "a → b", "\u0098 ? b", 1},
        {"a code-page set's placeholders", *codePageTable("ISO-8859-5"), iso, "Ђ→ЂЂ😀",
         isoControl + "→" + isoControl + isoControl + "😀", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pieces of one byte split each character of several bytes; the whole input splits none.
        for (const std::size_t pieceSize : {std::size_t{1}, c.input.size()}) {
            RecodePipeline pipeline(c.table, c.options);
            std::string out;
            const OutputSink sink = [&out](std::string_view bytes) { out += bytes; };
            for (std::size_t at = 0; at < c.input.size(); at += pieceSize)
                pipeline.feed(std::string_view(c.input).substr(at, pieceSize), sink);
            pipeline.finish(sink);
            EXPECT_EQ(out, c.expected) << "pieces of " << pieceSize;
            EXPECT_EQ(pipeline.lost(), c.lost) << "pieces of " << pieceSize;
        }
    }
}

TEST(RecodePipeline, EndsTheLastLineOnlyWhenCutting) {
    const struct {
        TextOptions options;
        // Width 5 is filled exactly and still gets one line end, with no empty line after it. In
        // the last case "c" stays small, since a line end put in by cutting does not start a word.
        const char* expected;
    } cases[] = {
        {textOptions(std::nullopt, 0, false, false), "abcde"},
        {textOptions(std::nullopt, 2, false, false), "ab\r\ncd\r\ne\r\n"},
        {textOptions(std::nullopt, 5, false, false), "abcde\r\n"},
        {textOptions(CapsMode::Words, 2, false, false), "Ab\r\ncd\r\ne\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(recodedInPieces(identityTable(), c.options, "abcde", 2, 1), c.expected);
    }
    // With no input there is no line to end, so finish writes nothing even though a width is set.
    RecodePipeline empty(identityTable(), textOptions(CapsMode::Sentences, 3, true, true));
    std::string out;
    empty.finish([&out](std::string_view bytes) { out += bytes; });
    EXPECT_EQ(out, "");
}

} // namespace
