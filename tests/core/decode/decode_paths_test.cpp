#include "core/decode/decode.hpp"
#include "core/decode/decode_paths.hpp"
#include "core/decode/parallel.hpp"
#include "core/table/table.hpp"

#include "support/kernel_tests.hpp"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace vexlora;
using namespace vexlora::decode_paths;

namespace {

// The definition itself: each byte's entry, appended one after another.
std::string referenceDecode(const SubstitutionTable& table, std::string_view input) {
    std::string out;
    for (const char c : input)
        out += table.entries[static_cast<unsigned char>(c)];
    return out;
}

// Runs a kernel into a buffer with a guard zone past the slack it may use.
std::string decodeWith(const Kernel& kernel, const SubstitutionTable& table,
                       std::string_view input) {
    constexpr char kGuard = '\x5A';
    constexpr std::size_t kGuardSize = 64;
    const DecodePlan plan(table);
    const std::size_t size = kernel.decodedSize(plan, input);
    std::string buffer(size + kOutputSlack + kGuardSize, kGuard);
    kernel.decodeInto(plan, input, buffer.data());
    EXPECT_EQ(buffer.substr(size + kOutputSlack), std::string(kGuardSize, kGuard))
        << "wrote past the slack";
    return buffer.substr(0, size);
}

SubstitutionTable randomOneByteTable(std::mt19937& random) {
    SubstitutionTable table;
    std::uniform_int_distribution<int> byte(0, 255);
    for (int b = 0; b < 256; ++b)
        setEntry(table, static_cast<unsigned char>(b),
                 std::string(1, static_cast<char>(byte(random))));
    return table;
}

// Entries of 0 to 40 bytes, around the slot size too, in random places.
SubstitutionTable randomMixedTable(std::mt19937& random) {
    SubstitutionTable table = randomOneByteTable(random);
    const std::size_t lengths[] = {0, 0, 2, 3, 3, 7, 8, 15, 16, 17, 40};
    std::uniform_int_distribution<int> byte(0, 255);
    for (const std::size_t length : lengths) {
        const auto code = static_cast<unsigned char>(byte(random));
        setEntry(table, code, test::randomText(random, length, test::allBytes()));
    }
    return table;
}

SubstitutionTable blankControlsWithLongEntries() {
    SubstitutionTable table = identityTable();
    applyPreset(table, PresetKind::BlankControls);
    setEntry(table, 0x7F, "");
    setEntry(table, 'e', "[e]");
    setEntry(table, 0xEE, "\xEE\xEE\xEE");
    setEntry(table, 'q', "a replacement longer than one slot");
    return table;
}

// The Identity set with one byte changed in each of the first `rows` rows of 16
// bytes, and a long entry in the last changed row: on either side of the number
// of changed rows where the kernels switch to the full lookup.
SubstitutionTable changedRowsTable(int rows) {
    SubstitutionTable table = identityTable();
    for (int row = 0; row < rows; ++row)
        setEntry(table, static_cast<unsigned char>(16 * row + 5), std::string(1, '#'));
    setEntry(table, static_cast<unsigned char>(16 * rows - 2), "{long}");
    return table;
}

// Too long for the lengths as bytes that the vector kernels sum.
SubstitutionTable identityWithEntryLongerThan255() {
    SubstitutionTable table = identityTable();
    setEntry(table, 'a', std::string(300, '*'));
    return table;
}

SubstitutionTable layoutTable() {
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, false);
    return table;
}

// Cyrillic letters as one to four Latin letters and the soft sign dropped: entries of
// every length the shuffle expansion takes, in the rows of the letters.
SubstitutionTable transliterationLikeTable() {
    const char* const latin[32] = {"a",  "b",  "v",  "g",    "d",  "e", "zh", "z", "i",  "i", "k",
                                   "l",  "m",  "n",  "o",    "p",  "r", "s",  "t", "u",  "f", "kh",
                                   "ts", "ch", "sh", "shch", "ie", "y", "",   "e", "iu", "ia"};
    SubstitutionTable table = identityTable();
    for (int letter = 0; letter < 32; ++letter) {
        setEntry(table, static_cast<unsigned char>(0xE0 + letter), latin[letter]);
        std::string capital = latin[letter];
        for (char& c : capital)
            c = static_cast<char>(c - 32);
        setEntry(table, static_cast<unsigned char>(0xC0 + letter), capital);
    }
    return table;
}

// Entries of 0 to 4 bytes with `endings` different endings (the bytes after the first),
// spread over `rows` rows of 16 bytes: around the limits of the shuffle expansion.
SubstitutionTable shortEntriesTable(std::mt19937& random, int endings, int rows) {
    SubstitutionTable table = randomOneByteTable(random);
    // The one-byte entries of the other rows stay their own bytes.
    for (int b = 16 * rows; b < 256; ++b)
        setEntry(table, static_cast<unsigned char>(b), std::string(1, static_cast<char>(b)));
    // Each ending at its own byte: 17 steps through the rows' bytes never meet again.
    const int bytes = 16 * rows;
    std::uniform_int_distribution<int> byte(0, 255);
    for (int e = 0; e < endings; ++e) {
        std::string entry(2 + static_cast<std::size_t>(e % 3), static_cast<char>('A' + e));
        entry[0] = static_cast<char>(byte(random));
        setEntry(table, static_cast<unsigned char>(e * 17 % bytes), entry);
    }
    setEntry(table, static_cast<unsigned char>(endings * 17 % bytes), "");
    return table;
}

// Every byte with an entry of 0 to 4 bytes, NUL bytes among them: copied as 4-byte words
// whatever their length, in every row, too many for the shuffle expansion.
SubstitutionTable randomWordsTable(std::mt19937& random) {
    SubstitutionTable table;
    std::uniform_int_distribution<std::size_t> length(0, 4);
    const std::string alphabet = std::string("\0\0", 2) + test::allBytes();
    for (int b = 0; b < 256; ++b)
        setEntry(table, static_cast<unsigned char>(b),
                 test::randomText(random, length(random), alphabet));
    return table;
}

struct NamedTable {
    std::string name;
    SubstitutionTable table;
};

std::vector<NamedTable> tablesToTry() {
    std::mt19937 random(20261222);
    std::vector<NamedTable> tables{
        {"identity", identityTable()},
        {"layout", layoutTable()},
        {"blank controls with long entries", blankControlsWithLongEntries()},
        {"all empty", SubstitutionTable{}},
        {"an entry longer than 255 bytes", identityWithEntryLongerThan255()},
        {"one changed row", changedRowsTable(1)},
        {"eight changed rows", changedRowsTable(8)},
        {"nine changed rows", changedRowsTable(9)},
        {"sixteen changed rows", changedRowsTable(16)},
    };
    for (int i = 0; i < 3; ++i) {
        tables.push_back({"random one-byte " + std::to_string(i), randomOneByteTable(random)});
        tables.push_back({"random mixed " + std::to_string(i), randomMixedTable(random)});
    }
    tables.push_back({"transliteration-like", transliterationLikeTable()});
    for (int i = 0; i < 2; ++i)
        tables.push_back(
            {"random entries of 0 to 4 bytes " + std::to_string(i), randomWordsTable(random)});
    for (const int endings : {1, 14, 15}) {
        for (const int rows : {1, 8, 9}) {
            tables.push_back(
                {std::to_string(endings) + " endings in " + std::to_string(rows) + " rows",
                 shortEntriesTable(random, endings, rows)});
        }
    }
    SubstitutionTable fiveBytes = transliterationLikeTable();
    setEntry(fiveBytes, 0xF9, "shchh");
    tables.push_back({"an entry of five bytes", fiveBytes});
    return tables;
}

// Bytes whose entry is one byte long, so that whole vector blocks stay clean.
std::string oneByteAlphabet(const SubstitutionTable& table) {
    std::string alphabet;
    for (int b = 0; b < 256; ++b)
        if (table.entries[static_cast<std::size_t>(b)].size() == 1)
            alphabet += static_cast<char>(b);
    return alphabet.empty() ? std::string("a") : alphabet;
}

class DecodeKernel : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        kernel_ = test::kernelNamed(kernels().available(), GetParam());
        if (!kernel_)
            GTEST_SKIP() << "this processor lacks " << GetParam();
    }

    void expectMatchesReference(const NamedTable& named, std::string_view input) {
        EXPECT_EQ(decodeWith(*kernel_, named.table, input), referenceDecode(named.table, input))
            << named.name << ", input of " << input.size() << " bytes";
    }

    std::optional<Kernel> kernel_;
};

TEST_P(DecodeKernel, DecodesEveryByteValue) {
    std::string bytes = test::allBytes();
    const std::string reversed(bytes.rbegin(), bytes.rend());
    for (const NamedTable& named : tablesToTry()) {
        expectMatchesReference(named, bytes);
        expectMatchesReference(named, reversed);
        expectMatchesReference(named, bytes + bytes + reversed);
    }
}

TEST_P(DecodeKernel, MatchesReferenceOnRandomInputsAroundTheBlockSizes) {
    std::mt19937 random(7);
    const std::string everyByte = test::allBytes();
    for (const NamedTable& named : tablesToTry()) {
        const std::string clean = oneByteAlphabet(named.table);
        for (std::size_t length = 0; length <= 300; ++length) {
            expectMatchesReference(named, test::randomText(random, length, everyByte));
            expectMatchesReference(named, test::randomText(random, length, clean));
        }
    }
}

// One byte with a longer or empty entry among clean ones, at every position of
// a few blocks: the block holding it must fall back, its neighbours must not.
TEST_P(DecodeKernel, HandlesALoneSpecialByteAtEveryPosition) {
    const SubstitutionTable identity = identityTable();
    SubstitutionTable withEmpty = identity;
    setEntry(withEmpty, 0xFF, "");
    // As long as a word holds, so that its store reaches furthest past a block or the end.
    SubstitutionTable withFourBytes = identity;
    setEntry(withFourBytes, 0xFF, "shch");
    const NamedTable tables[] = {
        {"identity, NUL", identity}, {"empty 0xFF", withEmpty}, {"four-byte 0xFF", withFourBytes}};
    const char specials[] = {'\0', '\xFF', '\xFF'};
    for (std::size_t t = 0; t < std::size(tables); ++t) {
        std::mt19937 random(11);
        const std::string clean = oneByteAlphabet(tables[t].table);
        const std::string base = test::randomText(random, 100, clean);
        for (std::size_t at = 0; at < base.size(); ++at) {
            std::string input = base;
            input[at] = specials[t];
            expectMatchesReference(tables[t], input);
        }
    }
}

// The vector kernels count the bytes of each entry length in byte lanes: runs of one byte
// longer than a lane holds before it is summed.
TEST_P(DecodeKernel, SizesLongRunsOfOneByte) {
    const std::vector<NamedTable> tables = tablesToTry();
    for (const NamedTable& named : tables) {
        if (!DecodePlan(named.table).lengthSets.usable)
            continue;
        for (int b = 0; b < 256; ++b)
            expectMatchesReference(named, std::string(8200, static_cast<char>(b)));
    }
}

TEST_P(DecodeKernel, MatchesReferenceOnLargeInputs) {
    std::mt19937 random(3);
    const std::string everyByte = test::allBytes();
    for (const NamedTable& named : tablesToTry()) {
        for (const std::size_t length : {std::size_t{65536}, std::size_t{1000003}}) {
            expectMatchesReference(named, test::randomText(random, length, everyByte));
            expectMatchesReference(named,
                                   test::randomText(random, length, oneByteAlphabet(named.table)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, DecodeKernel, ::testing::Values("scalar", "ssse3", "avx2"),
                         [](const auto& info) { return std::string(info.param); });

#ifdef VEXLORA_X86_KERNELS
// The shuffle expansion alone, on the tables it takes, whatever the input: blocks whose
// entries are all one byte long, blocks full of longer and empty ones, and the tail.
TEST(ShortEntries, ExpansionMatchesReferenceOnTheTablesItTakes) {
    if (!__builtin_cpu_supports("ssse3"))
        GTEST_SKIP() << "this processor lacks ssse3";
    std::mt19937 random(23);
    std::size_t taken = 0;
    for (const NamedTable& named : tablesToTry()) {
        const DecodePlan plan(named.table);
        if (!plan.shortEntries.usable)
            continue;
        ++taken;
        for (std::size_t length = 0; length <= 200; ++length) {
            for (const std::string& input :
                 {test::randomText(random, length, test::allBytes()),
                  test::randomText(random, length, oneByteAlphabet(named.table))}) {
                const std::string expected = referenceDecode(named.table, input);
                std::string out(expected.size() + kOutputSlack, '\0');
                shortEntriesDecodeInto(plan, input, out.data());
                out.resize(expected.size());
                EXPECT_EQ(out, expected) << named.name << ", " << length << " bytes";
            }
        }
    }
    EXPECT_GE(taken, 5u) << "the expansion took too few of the tables";
}

// Which tables the expansion takes: entries of at most 4 bytes, at most 14 endings, at most
// 8 rows to look up.
TEST(ShortEntries, TakesTablesWithinItsLimits) {
    std::mt19937 random(29);
    EXPECT_TRUE(DecodePlan(transliterationLikeTable()).shortEntries.usable);
    EXPECT_TRUE(DecodePlan(shortEntriesTable(random, 14, 8)).shortEntries.usable);
    EXPECT_FALSE(DecodePlan(shortEntriesTable(random, 15, 1)).shortEntries.usable);
    EXPECT_FALSE(DecodePlan(shortEntriesTable(random, 1, 9)).shortEntries.usable);
    EXPECT_FALSE(DecodePlan(blankControlsWithLongEntries()).shortEntries.usable);
}
#endif

// The vector kernels count the decoded size by sets of bytes of one entry length each, for
// tables with at most four lengths other than one.
TEST(LengthSets, TakeTablesWithAtMostFourLengthsOtherThanOne) {
    SubstitutionTable table = identityTable(); // NUL: 3 bytes
    EXPECT_TRUE(LengthSets(table).usable);
    setEntry(table, 'a', "");
    setEntry(table, 'b', "bb");
    setEntry(table, 'c', "cccc");
    const LengthSets four(table);
    ASSERT_TRUE(four.usable);
    EXPECT_EQ(four.count, 4u);
    setEntry(table, 'd', "ddddd");
    EXPECT_FALSE(LengthSets(table).usable);
}

TEST(DecodeKernels, TheChosenKernelIsAvailableAndDecodeTextUsesIt) {
    const std::vector<Kernel>& available = kernels().available();
    ASSERT_FALSE(available.empty());
    EXPECT_STREQ(available.front().name, "scalar");
    EXPECT_STREQ(kernels().best().name, available.back().name);

    std::mt19937 random(5);
    for (const NamedTable& named : tablesToTry()) {
        const std::string input = test::randomText(random, 5000, test::allBytes());
        EXPECT_EQ(decodeText(named.table, input), referenceDecode(named.table, input))
            << named.name;
    }
}

// Long texts are decoded and wrapped in pieces of 64 KiB: lengths around one and
// two pieces, appended after text already there.
constexpr std::size_t kLongLengths[] = {65535, 65536, 65537, 131072 + 5, 300001};

TEST(DecodeAppend, LongInputsAcrossPieces) {
    std::mt19937 random(17);
    for (const NamedTable& named : tablesToTry()) {
        for (const std::size_t length : kLongLengths) {
            const std::string input = test::randomText(random, length, test::allBytes());
            AnsiText out = "head";
            decodeAppend(named.table, input, out);
            EXPECT_EQ(out, "head" + referenceDecode(named.table, input))
                << named.name << ", " << length << " bytes";
        }
    }
}

// A decoder prepared once gives what decodeAppend gives, piece after piece, also when the
// table it was made from is gone and after a move.
TEST(TableDecoder, DecodesPiecesAsDecodeAppendDoes) {
    std::mt19937 random(31);
    for (const NamedTable& named : tablesToTry()) {
        auto table = std::make_unique<SubstitutionTable>(named.table);
        TableDecoder first(*table);
        table.reset();
        TableDecoder decoder(std::move(first));
        AnsiText out = "head";
        std::string expected = "head";
        for (const std::size_t length : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
            const std::string input = test::randomText(random, length, test::allBytes());
            decoder.append(input, out);
            decodeAppend(named.table, input, expected);
        }
        EXPECT_EQ(out, expected) << named.name;
    }
}

// Shared among threads, each piece's output borders pieces that other threads write: every
// count of parts up to more than there are pieces, on two inputs as a pane's gap leaves them,
// after text already there. Tables with empty entries make the tail decoded exactly reach back
// to the start of its piece.
TEST(DecodeInParts, GivesWhatOneThreadGives) {
    std::mt19937 random(41);
    for (const NamedTable& named : tablesToTry()) {
        const std::string input = test::randomText(random, 4 * 65536 + 777, test::allBytes());
        const std::string_view front = std::string_view(input).substr(0, 100000);
        const std::string_view back = std::string_view(input).substr(100000);
        const std::string expected = "head" + referenceDecode(named.table, input);
        const DecodePlan plan(named.table);
        for (const std::size_t parts : {1, 2, 3, 5, 8}) {
            AnsiText out = "head";
            appendDecodedInParts(plan, {front, back}, parts, out);
            EXPECT_EQ(out, expected) << named.name << ", " << parts << " parts";
            // A string's memory becomes a block the threads write at once; a block with room
            // is written where it stands.
            TextMemory memory(std::string("head"));
            appendDecodedInParts(plan, {front, back}, parts, memory);
            EXPECT_EQ(memory.view(), expected) << named.name << ", " << parts << " parts";
            const char* const block = memory.data();
            memory.setSize(4);
            appendDecodedInParts(plan, {front, back}, parts, memory);
            EXPECT_EQ(memory.view(), expected) << named.name << ", " << parts << " parts again";
            EXPECT_EQ(memory.data(), block);
        }
    }
}

TEST(RunInParts, SmallWorkTakesOnePartAndLargeWorkNoMoreThanAllowed) {
    EXPECT_EQ(partsWorthRunning(0, 1 << 20, 8), 1u);
    EXPECT_EQ(partsWorthRunning((1 << 20) - 1, 1 << 20, 8), 1u);
    const std::size_t large = partsWorthRunning(std::size_t{1} << 40, 1 << 20, 8);
    EXPECT_GE(large, 1u);
    EXPECT_LE(large, 8u);
    EXPECT_LE(partsWorthRunning(std::size_t{3} << 20, 1 << 20, 8), 3u);
}

#if defined(__linux__)
TEST(RunInParts, NoMorePartsThanTheProcessorsTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t parts = partsWorthRunning(std::size_t{1} << 40, 1 << 20, 8);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(parts, 1u);
}
#endif

TEST(RunInParts, RunsEveryPartOnce) {
    for (const std::size_t parts : {0, 1, 2, 9}) {
        std::vector<std::atomic<int>> runs(parts);
        runInParts(parts, [&](std::size_t part) { ++runs[part]; });
        for (std::size_t part = 0; part < parts; ++part)
            EXPECT_EQ(runs[part], 1) << part << " of " << parts;
    }
}

std::string referenceWrap(std::string_view text, std::size_t width) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += width)
        out.append(text.substr(at, width)).append("\r\n");
    return out;
}

// Narrow lines are copied in fixed blocks: widths and lengths around the block
// size, fed whole and in uneven pieces.
TEST(LineWrapperBlocks, MatchesReferenceAroundTheBlockSize) {
    std::mt19937 random(13);
    for (const std::int32_t width :
         {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80, 255, 256, 257, 4096, 4097, INT_MAX}) {
        for (std::size_t length = 0; length <= 200; ++length) {
            const std::string text = test::randomText(random, length, test::allBytes());
            const std::string expected = referenceWrap(text, static_cast<std::size_t>(width));
            SCOPED_TRACE("width " + std::to_string(width) + ", length " + std::to_string(length));
            EXPECT_EQ(wrapLines(text, width), expected);

            LineWrapper wrapper(width);
            AnsiText out = "head";
            for (std::size_t at = 0, piece = 1; at < text.size();
                 at += piece, piece = piece * 3 % 37)
                wrapper.feed(std::string_view(text).substr(at, piece), out);
            wrapper.finish(out);
            EXPECT_EQ(out, "head" + expected);
        }
    }
}

// Cut where it stands, each line moves up by the breaks before it: the same result, piece
// after piece, with every kind of line the cutting takes apart.
TEST(LineWrapperBlocks, CutsInPlaceAsIntoAnotherText) {
    std::mt19937 random(23);
    for (const std::int32_t width : {1, 2, 15, 16, 17, 31, 80, 255, 256, 257, 4097}) {
        for (const std::size_t length :
             {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{70000}}) {
            const std::string text = test::randomText(random, length, test::allBytes());
            SCOPED_TRACE("width " + std::to_string(width) + ", length " + std::to_string(length));
            LineWrapper wrapper(width);
            AnsiText out;
            for (std::size_t at = 0, piece = 1; at < text.size();
                 at += piece, piece = piece * 7 % 5003 + 1) {
                AnsiText part(std::string_view(text).substr(at, piece));
                wrapper.wrapInPlace(part);
                out += part;
            }
            wrapper.finish(out);
            EXPECT_EQ(out, referenceWrap(text, static_cast<std::size_t>(width)));
        }
    }
}

TEST(LineWrapperBlocks, LongTextsAcrossPieces) {
    std::mt19937 random(19);
    for (const std::int32_t width : {1, 3, 16, 17, 33, 80, 255, 256, 4096, 4097}) {
        for (const std::size_t length : kLongLengths) {
            const std::string text = test::randomText(random, length, test::allBytes());
            SCOPED_TRACE("width " + std::to_string(width) + ", length " + std::to_string(length));
            EXPECT_EQ(wrapLines(text, width), referenceWrap(text, static_cast<std::size_t>(width)));
        }
    }
}

} // namespace
