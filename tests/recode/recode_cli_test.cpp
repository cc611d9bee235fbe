// vexlora-recode as a user runs it: options, files, errors and exit codes.

#include "core/decode/decode.hpp"
#include "core/files/charset.hpp"
#include "core/table/codepage.hpp"
#include "core/table/translit.hpp"
#include "recode_cli_fixture.hpp"
#include "support/fifo_writer.hpp"
#include "support/iconv_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vexlora;
using namespace vexlora::test;

namespace {

// One run of the recoder: its arguments, the bytes on its standard input and the exact bytes it
// must print. The texts are std::string because some hold NUL bytes; in the table below the "s"
// suffix keeps such literals from being cut at the first NUL.
struct DecodeCase {
    std::vector<std::string> args;
    std::string input;
    std::string expected;
};

TEST_F(RecodeCli, DecodesAsTheOptionsSay) {
    using namespace std::string_literals;
    // Table options work from left to right on one table, so a later one can undo an earlier one:
    // "65=1" followed by the identity preset prints "A", and the other order prints "1". An entry
    // is split at its first "=", so "61=a=b" gives "a=b". An empty --substitute clears entry 0,
    // and the NUL vanishes. For --caps and --width the last value counts, and width 0 turns
    // cutting off. Cutting ends the last, shorter line with a line break too, but empty input
    // stays empty.
    const DecodeCase cases[] = {
        {{}, "A\0B\xFF"s, "A{0}B\xFF"},
        {{}, "", ""},
        {{"--preset", "blank-controls"}, "a\tb\r\n\0"s, "a b  {0}"},
        {{"--preset", "blank-controls", "--preset", "blank-controls-keep-breaks"},
         "a\tb\r\n",
         "a\tb\r\n"},
        {{"--layout", "upper"}, "priwet Priwet", "\xCF\xD0\xC8\xC2\xC5\xD2 P\xD0\xC8\xC2\xC5\xD2"},
        {{"--layout=lower"}, "priwet\0"s, "\xEF\xF0\xE8\xE2\xE5\xF2{"},
        {{"--substitute", "abc"}, "\0\x01\x02\x03\x04"s, "aabc\x04"},
        {{"--substitute="}, "\0A"s, "A"},
        {{"--set", "65=xyz"}, "ABA", "xyzBxyz"},
        {{"--set", "66="}, "ABA", "AA"},
        {{"--set=61=a=b"}, "=", "a=b"},
        {{"--set", "0=-"}, "\0\0"s, "--"},
        {{"--set", "65=1", "--preset", "identity"}, "A", "A"},
        {{"--preset", "identity", "--set", "65=1"}, "A", "1"},
        {{"--codepage", "KOI8-R"}, "\xF0\xD2\xC9\xD7\xC5\xD4", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {{"--codepage", "koi8-r", "--set", "193=x"}, "\xC1\xC2", "x\xE1"},
        {{"--set", "193=x", "--codepage", "x-mac-cyrillic"}, "\xC1\x80", "\xBD\xC0"}, // Ѕ А
        {{"--caps", "sentences"}, "HELLO. wORLD! ok", "Hello. World! Ok"},
        {{"--caps", "words"}, "hello  big world", "HelloBigWorld"},
        {{"--caps", "words", "--caps", "sentences"}, "a b", "A b"},
        {{"--width", "3"}, "abcdefg", "abc\r\ndef\r\ng\r\n"},
        {{"--width", "3", "--width", "0"}, "abcdefg", "abcdefg"},
        {{"--width", "2147483647"}, "abc", "abc\r\n"},
        {{"--width", "5"}, "", ""},
        // Capitalisation comes before cutting, whatever the order of the options.
        {{"--caps", "words", "--width", "4"}, "ab cd ef", "AbCd\r\nEf\r\n"},
        {{"--width", "4", "--caps", "words"}, "ab cd ef", "AbCd\r\nEf\r\n"},
        {{"--layout", "lower", "--caps", "sentences"},
         "priwet. mir",
         "\xCF\xF0\xE8\xE2\xE5\xF2. \xCC\xE8\xF0"},
        {{"--utf8", "--layout", "lower"}, "priwet", "привет"},
        {{"--utf8", "--set", "97=жж"}, "abc", "жжbc"},
        {{"--set", "97=жж", "--utf8"}, "abc", "жжbc"},
        {{"--utf8", "--substitute", "ЯВ"}, "\x01\x02\x03", "ЯВ\x03"},
        {{"--utf8", "--width", "2"}, "жжж", "жж\r\nж\r\n"},
        {{"--"}, "abc", "abc"},
        // Short forms, abbreviations and values after a blank or an "=".
        {{"-w", "3"}, "abcdefg", "abc\r\ndef\r\ng\r\n"},
        {{"-w3"}, "abcd", "abc\r\nd\r\n"},
        {{"--wid", "2"}, "abc", "ab\r\nc\r\n"},
        {{"--wid=2"}, "abc", "ab\r\nc\r\n"},
        {{"--lay", "upper", "--sub=xy"}, "\x01q", "x\xDF"},
        {{"--code=koi8-r", "--cap", "words"}, "\xF0\xD2 \xC9", "\xCF\xF0\xC8"},
        {{"--ut", "--caps", "sentences"}, "ПРИВЕТ. МИР", "Привет. Мир"},
        // Input and output encodings apart: the table reads Windows-1251 bytes in between.
        {{"--codepage", "KOI8-R", "--to-utf8"}, "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {{"--from-utf8", "--set", "97=\xE6"}, "a", "\xE6"},
        {{"--to-utf8"}, "\xCF\xF0\xE8 \x98", "При \xC2\x98"},
        {{"--to-utf8", "--set", "97=жж"}, "a", "жж"},
        {{"--set", "97=жж", "--to-utf8"}, "ab", "жжb"},
        {{"--from-utf8", "--to-utf8", "--layout", "lower"}, "priwet", "привет"},
        {{"--utf8", "--translit", "icao"},
         "Юлия Щеглова, ЩУКА, ёж, Її",
         "Iuliia Shcheglova, ShchUKA, ezh, Її"},
        {{"--utf8", "--translit=ala-lc"}, "Объявление", "Ob\"iavlenie"},
        {{"--translit", "icao", "--set", "233=j"}, "\xE9\xFC", "j"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Every case is a fresh process in the same work folder, so nothing carries over from one
        // table to the next.
        const Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expected);
        // Standard error must be empty as well, so a case that lost characters and reported them
        // would fail even with the right output.
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(RecodeCli, PassesEveryByteThroughTheIdentitySet) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    const Outcome r = run({}, bytes);
    EXPECT_EQ(r.status, 0);
    // Byte 0 becomes the text "{0}" and the other 255 bytes come out as they went in, line breaks
    // and the end-of-file control code included.
    EXPECT_EQ(r.out, "{0}" + bytes.substr(1));
}

TEST_F(RecodeCli, ConcatenatesFilesWithAnyNames) {
    // Spaces, quotes, a leading dash, bytes that are not UTF-8, a glob character.
    const std::vector<std::string> names = {
        "plain", "with space", "it's \"quoted\"", "-dash", "\xCF\xF0\xE8\xE2\xE5\xF2 \xFF\xFE",
        "*"};
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The contents number the files, "<0>" to "<5>", so the joined output shows a file that is
        // missing, repeated or out of order.
        const std::string contents = std::string("<").append(std::to_string(i)).append(">");
        writeFile(path(names[i]), contents);
        expected += contents;
    }
    // Without the leading "--" the name "-dash" would be read as a group of short options.
    std::vector<std::string> args = {"--"};
    args.insert(args.end(), names.begin(), names.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    // A null expectation marks the run that must fail. "-" stands for standard input and can come
    // between files, and a file named twice is read twice. "./-dash" needs no "--" because it does
    // not start with a dash; it holds "<3>", which width 2 cuts into "<3" and ">".
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"plain", "-", "with space"}, "<0>stdin<1>"},
        {{"-"}, "stdin"},
        {{"plain", "plain"}, "<0><0>"},
        {{"./-dash", "--width", "2"}, "<3\r\n>\r\n"},
        {{"--", "--width", "2"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome each = run(c.args, "stdin");
        if (c.expected == nullptr) {
            // After "--" an option name is a file name like any other.
            EXPECT_EQ(each.status, 1);
            // Neither "--width" nor "2" exists as a file here, so the error has to speak of the
            // first of them as a file name.
            EXPECT_NE(each.err.find("--width"), std::string::npos) << each.err;
            continue;
        }
        EXPECT_EQ(each.status, 0) << each.err;
        EXPECT_EQ(each.out, c.expected);
    }
}

TEST_F(RecodeCli, UsesFilesWithOddNamesAsCharsets) {
    // The name starts with a dash and holds a byte that is not valid in UTF-8, a space and quotes.
    // As the value of --charset it must be taken as it is, not read as an option.
    const std::string name = "-\xFF odd \"name\".charset";
    SubstitutionTable table = identityTable();
    setEntry(table, 'a', "[a]");
    // writeCharset returns a variant; std::get throws if it does not hold the text, which fails
    // the test at this point.
    writeFile(path(name), std::get<AnsiText>(writeCharset(table)));
    // The first "--" is the value of --save-charset and the second ends the options. With no file
    // named after it, the recoder reads "ab" from standard input.
    const Outcome r = run({"--charset", name, "--save-charset", "--", "--"}, "ab");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[a]b");
    // "--" as the value of --save-charset is a name, not the end of the options.
    EXPECT_EQ(readFile(path("--")), std::get<AnsiText>(writeCharset(table)));
}

// An empty message marks a run that must succeed; the loop below then checks the exit code and
// nothing else.
struct UsageErrorCase {
    std::vector<std::string> args;
    // The first line after "vexlora-recode: ", then any lines before the hint.
    std::vector<std::string> message;
};

TEST_F(RecodeCli, RejectsBadOptionsAsGnuToolsDo) {
    // The list of valid layout names, kept apart because the case that uses it puts its own first
    // line in front.
    const std::vector<std::string> layouts = {"Valid arguments are:", "  - 'upper'", "  - 'lower'"};
    // The messages are compared word for word. An abbreviation is reported under its full name, so
    // "--wi" complains about "--width", and one that fits several options lists them all. Numbers
    // are read more strictly than parseSplitWidth reads them: " 5" and "$10" are refused here. The
    // lists of pages differ by option: --codepage also takes "auto", --shown-as-utf8 also takes
    // WINDOWS-1252, and --to-codepage takes neither.
    const UsageErrorCase cases[] = {
        {{"--bogus"}, {"unrecognized option '--bogus'"}},
        {{"--bogus=3"}, {"unrecognized option '--bogus=3'"}},
        {{"-x"}, {"invalid option -- 'x'"}},
        {{"-wx"}, {"invalid width: 'x' (a number from 0 to 2147483647)"}},
        {{"-Vx"}, {}}, // -V comes first and ends the reading: no error at all
        {{"--Width", "3"}, {"unrecognized option '--Width'"}},
        {{"--s", "x"},
         {"option '--s' is ambiguous; possibilities: '--substitute' '--set' '--shown-as' "
          "'--shown-as-utf8' '--save-charset' '--strict'"}},
        {{"--ver"}, {"option '--ver' is ambiguous; possibilities: '--verbose' '--version'"}},
        {{"--width"}, {"option '--width' requires an argument"}},
        {{"--wi"}, {"option '--width' requires an argument"}},
        {{"-w"}, {"option requires an argument -- 'w'"}},
        {{"-o"}, {"option requires an argument -- 'o'"}},
        {{"--set"}, {"option '--set' requires an argument"}},
        {{"--utf8=yes"}, {"option '--utf8' doesn't allow an argument"}},
        {{"--help=1"}, {"option '--help' doesn't allow an argument"}},
        {{"--gue=1"}, {"option '--guess' doesn't allow an argument"}},
        {{"--width", "-1"}, {"invalid width: '-1' (a number from 0 to 2147483647)"}},
        {{"--width", "abc"}, {"invalid width: 'abc' (a number from 0 to 2147483647)"}},
        {{"--width", "2147483648"},
         {"invalid width: '2147483648' (a number from 0 to 2147483647)"}},
        {{"--width", ""}, {"invalid width: '' (a number from 0 to 2147483647)"}},
        {{"--width", " 5"}, {"invalid width: ' 5' (a number from 0 to 2147483647)"}},
        {{"--width", "$10"}, {"invalid width: '$10' (a number from 0 to 2147483647)"}},
        {{"--preset", "Identity"},
         {"invalid argument 'Identity' for '--preset'", "Valid arguments are:", "  - 'identity'",
          "  - 'blank-controls'", "  - 'blank-controls-keep-breaks'"}},
        {{"--layout", "middle"},
         [&] {
             // Built in a lambda because an initializer list cannot append the shared lines to the
             // first one.
             std::vector<std::string> lines = {"invalid argument 'middle' for '--layout'"};
             lines.insert(lines.end(), layouts.begin(), layouts.end());
             return lines;
         }()},
        {{"--translit", "ICAO"},
         {"invalid argument 'ICAO' for '--translit'", "Valid arguments are:", "  - 'icao'",
          "  - 'ala-lc'", "  - 'gost-52535'", "  - 'gost-7034'", "  - 'gost-16876'"}},
        {{"--caps", "all"},
         {"invalid argument 'all' for '--caps'", "Valid arguments are:", "  - 'sentences'",
          "  - 'words'"}},
        {{"--set", "256=x"}, {"invalid entry: '256=x' (CODE=TEXT with CODE from 0 to 255)"}},
        {{"--set", "-1=x"}, {"invalid entry: '-1=x' (CODE=TEXT with CODE from 0 to 255)"}},
        {{"--set", "x=1"}, {"invalid entry: 'x=1' (CODE=TEXT with CODE from 0 to 255)"}},
        {{"--set", "65"}, {"invalid entry: '65' (CODE=TEXT with CODE from 0 to 255)"}},
        {{"--set", "=x"}, {"invalid entry: '=x' (CODE=TEXT with CODE from 0 to 255)"}},
        {{"--codepage", "KOI8"},
         {"invalid argument 'KOI8' for '--codepage'", "Valid arguments are:", "  - 'KOI8-R'",
          "  - 'KOI8-U'", "  - 'CP866', 'IBM866'", "  - 'ISO-8859-5'",
          "  - 'MacCyrillic', 'x-mac-cyrillic'", "  - 'CP855', 'IBM855'",
          "  - 'WINDOWS-1251', 'CP1251'", "  - 'auto' (guessed)"}},
        {{"--shown-as", "auto"},
         {"invalid argument 'auto' for '--shown-as'", "Valid arguments are:", "  - 'KOI8-R'",
          "  - 'KOI8-U'", "  - 'CP866', 'IBM866'", "  - 'ISO-8859-5'",
          "  - 'MacCyrillic', 'x-mac-cyrillic'", "  - 'CP855', 'IBM855'",
          "  - 'WINDOWS-1251', 'CP1251'"}},
        // Text may have been shown as the Latin page of western Windows too.
        {{"--shown-as-utf8", "latin1"},
         {"invalid argument 'latin1' for '--shown-as-utf8'", "Valid arguments are:", "  - 'KOI8-R'",
          "  - 'KOI8-U'", "  - 'CP866', 'IBM866'", "  - 'ISO-8859-5'",
          "  - 'MacCyrillic', 'x-mac-cyrillic'", "  - 'CP855', 'IBM855'",
          "  - 'WINDOWS-1251', 'CP1251'", "  - 'WINDOWS-1252', 'CP1252'"}},
        {{"--to-codepage", "UTF-8"},
         {"invalid argument 'UTF-8' for '--to-codepage'", "Valid arguments are:", "  - 'KOI8-R'",
          "  - 'KOI8-U'", "  - 'CP866', 'IBM866'", "  - 'ISO-8859-5'",
          "  - 'MacCyrillic', 'x-mac-cyrillic'", "  - 'CP855', 'IBM855'",
          "  - 'WINDOWS-1251', 'CP1251'"}},
        {{"--to-codepage", "KOI8-R", "--utf8"},
         {"the output is either UTF-8 or a code page: --to-codepage cannot go with --to-utf8 or "
          "--utf8"}},
        // Left to right: the first problem is the one reported, even before --help.
        {{"--caps", "words", "--bogus", "--help"}, {"unrecognized option '--bogus'"}},
        // A usage error comes before looking at any file.
        {{"missing", "--width", "x"}, {"invalid width: 'x' (a number from 0 to 2147483647)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args, "input");
        // This is the "-Vx" case: the version is printed before the unknown "x" is reached.
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0);
            continue;
        }
        // Usage errors end with 2, while files that cannot be read or written end with 1, so
        // scripts can tell the two apart.
        EXPECT_EQ(r.status, 2);
        // Standard input held text, so empty output shows that the options were judged before
        // anything was decoded.
        EXPECT_EQ(r.out, "");
        std::vector<std::string> expected = c.message;
        // The program's name stands before the first line alone, and the hint comes last. Whole
        // lists are compared, so an extra line on standard error fails the case too.
        expected.front() = "vexlora-recode: " + expected.front();
        expected.emplace_back(kTryHelp);
        EXPECT_EQ(lines(r.err), expected);
    }
}

// The message leaves out the program's name and the closing line break, which the loop adds before
// comparing all of standard error.
struct FileErrorCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(RecodeCli, ReportsFilesThatCannotBeReadOrWritten) {
    writeFile(path("a"), "text of a");
    std::filesystem::create_directory(path("dir"));
    // Names are relative to the work folder, where the recoder runs. The readable file "a" often
    // stands beside the bad name, so any text printed before the failure would show up on standard
    // output. A plain name is printed bare; one with a space gets single quotes, and a quote
    // inside the name is written as '\'' in shell style. In the last case the word after "--" is a
    // file, although it looks like an option.
    const FileErrorCase cases[] = {
        {{"missing"}, "missing: No such file or directory"},
        // Every file is opened before anything is written; names quoted as a shell takes them.
        {{"a", "missing file"}, "'missing file': No such file or directory"},
        {{"a", "it's"}, "'it'\\''s': No such file or directory"},
        {{"a", "dir"}, "dir: Is a directory"},
        {{"--charset", "missing.charset", "a"}, "missing.charset: No such file or directory"},
        {{"-c", "dir", "a"}, "dir: Is a directory"},
        {{"--save-charset", "no/such/folder", "a"}, "no/such/folder: No such file or directory"},
        {{"a", "--save-charset", "dir"}, "dir: Is a directory"},
        {{"--charset", "a", "--", "--charset"}, "--charset: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args, "stdin");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vexlora-recode: " + std::string(c.message) + "\n");
    }
}

TEST_F(RecodeCli, SavesNothingWhenAFileIsMissing) {
    // The save comes before the missing charset on the command line. It must still leave no file,
    // so saving cannot happen at the moment the option is read.
    const Outcome r = run({"--save-charset", "saved", "--charset", "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("saved")));
    // The same holds when the charsets are fine and the missing file is an input.
    const Outcome input = run({"--save-charset", "saved", "missing"});
    EXPECT_EQ(input.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("saved")));
}

TEST_F(RecodeCli, SavesTheTableAsItStandsAtThatPoint) {
    // Each save takes the table as the options to its left have made it: "first" holds the layout
    // alone, "second.txt" also entries 97 and 10. The preset after them reaches neither file but
    // does act on the input, so the tab comes out as a space. Entry 97 lies above the codes the
    // preset touches and keeps its text.
    const Outcome r =
        run({"--layout", "upper", "--save-charset", "first", "--set", "97=several bytes", "--set",
             "10=", "--save-charset", "second.txt", "--preset", "blank-controls"},
            "a\t");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "several bytes ");

    SubstitutionTable expected = identityTable();
    applyLayoutPairs(expected, false);
    EXPECT_EQ(readFile(path("first")), std::get<AnsiText>(writeCharset(expected)));
    // Continues from the table expected in "first", as the command line does, rather than starting
    // again from the identity.
    setEntry(expected, 'a', "several bytes");
    setEntry(expected, 10, "");
    EXPECT_EQ(readFile(path("second.txt")), std::get<AnsiText>(writeCharset(expected)));
    // Exactly the names given: no extension is added.
    EXPECT_FALSE(std::filesystem::exists(path("first.charset")));
    EXPECT_FALSE(std::filesystem::exists(path("second.txt.charset")));
}

TEST_F(RecodeCli, ReadsBackWhatItSaved) {
    // The entries are picked for what a charset file could lose: an empty text, one of several
    // characters, a carriage return, which is also part of a line end, and a new text for byte 0.
    const std::vector<std::string> tableArgs = {"--codepage", "CP866", "--set", "65=",   "--set",
                                                "66=three",   "--set", "13=\r", "--set", "0=NUL"};
    std::string input;
    for (int b = 0; b < 256; ++b)
        input += static_cast<char>(b);
    std::vector<std::string> saving = tableArgs;
    saving.insert(saving.end(), {"--save-charset", "cp866.charset"});
    const Outcome direct = run(saving, input);
    ASSERT_EQ(direct.status, 0) << direct.err;
    // The expected text is worked out in this process from the same table, so the first run is
    // checked on its own before the second is compared with it.
    EXPECT_EQ(direct.out, decodeText(
                              [] {
                                  SubstitutionTable t = *codePageTable("CP866");
                                  setEntry(t, 65, "");
                                  setEntry(t, 66, "three");
                                  setEntry(t, 13, "\r");
                                  setEntry(t, 0, "NUL");
                                  return t;
                              }(),
                              input));
    // This run gets no table option but the file, so entries the file failed to carry would show
    // as differences.
    const Outcome reread = run({"--charset", "cp866.charset"}, input);
    EXPECT_EQ(reread.status, 0) << reread.err;
    EXPECT_EQ(reread.out, direct.out);
}

TEST_F(RecodeCli, ShowsHelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind with position 0 can match at the start of the text only, which makes it a test for a
    // prefix. The same form is used for the guesses further down.
    EXPECT_EQ(help.out.rfind("Usage: vexlora-recode [OPTION]... [FILE]...\n", 0), 0u);
    // Each line within 79 columns, as terminals of 80 show it without a wrap; a
    // character is one column however many bytes of UTF-8 it takes.
    for (const std::string& line : lines(help.out)) {
        const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "Я" is
            // 0xD0 0xAF and counts once.
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(columns, 79) << line;
    }
    // Ending as GNU tools end theirs: where to report bugs, and the home page.
    const auto helpLines = lines(help.out);
    // Stops the test here if there are fewer than two lines, since the next checks index from the
    // end.
    ASSERT_GE(helpLines.size(), 2u);
    EXPECT_EQ(helpLines[helpLines.size() - 2], "Report bugs to: " VEXLORA_BUG_ADDRESS);
    EXPECT_EQ(helpLines.back(), "Vexlora home page: <" VEXLORA_HOME_PAGE ">");
    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_EQ(run({"--he"}).out, help.out);
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(lines(version.out),
              (std::vector<std::string>{
                  "vexlora-recode (Vexlora) 1.3.2", "Copyright (C) 2026 Vexlora developers",
                  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.",
                  "This is free software: you are free to change and redistribute it.",
                  "There is NO WARRANTY, to the extent permitted by law."}));
    EXPECT_EQ(run({"-V"}).out, version.out);
    // "--vers" is long enough to be clear, while "--ver" would fit --verbose as well.
    EXPECT_EQ(run({"--vers"}).out, version.out);
    // Left to right: --help stops before a missing file is looked at.
    const Outcome early = run({"--width", "3", "--help", "missing", "--bogus"});
    // The missing file and the unknown option both stand after --help, so neither can turn the run
    // into an error.
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.out, help.out);
}

TEST_F(RecodeCli, ListsTheCodePagesWithTheirAliases) {
    // One page on each line, its main name first and any aliases after it, parted by blanks.
    const std::string expected = "KOI8-R\nKOI8-U\nCP866 IBM866\nISO-8859-5\n"
                                 "MacCyrillic x-mac-cyrillic\nCP855 IBM855\nWINDOWS-1251 CP1251\n";
    for (const char* option : {"-l", "--list-codepages", "--list"}) {
        SCOPED_TRACE(option);
        // The file does not exist, so a listing that went on to open its inputs would end with 1.
        const Outcome r = run({option, "missing"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
    // Every listed name and alias is one --codepage takes.
    for (const std::string& line : lines(expected)) {
        // Splitting at blanks yields main names and aliases alike, and each must be accepted. The
        // list here is the expected one, which the runs above have shown to equal the printed one.
        std::istringstream names(line);
        for (std::string name; names >> name;) {
            SCOPED_TRACE(name);
            EXPECT_EQ(run({"--codepage", name}, "x").status, 0);
        }
    }
}

TEST_F(RecodeCli, StreamsLargeInputsAcrossReadChunks) {
    // Several read chunks of random bytes, through a table with long entries.
    std::mt19937 random(1251);
    // The generator has a fixed seed, so a failure comes back with the same bytes.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input(3'000'000, '\0');
    for (char& c : input)
        c = static_cast<char>(byte(random));
    writeFile(path("big"), input);
    // "A" grows to five bytes and "B" disappears, so positions in the output drift away from those
    // in the input. With lines of 77 characters, the breaks then have no fixed place relative to
    // the chunks, and a column count that was lost between two chunks would move them.
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, true);
    setEntry(table, 'A', "<<A>>");
    setEntry(table, 'B', "");
    const Outcome r =
        run({"--layout", "lower", "--set", "65=<<A>>", "--set", "66=", "--width", "77", "big"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected text is made in one piece, without chunks. EXPECT_TRUE is used because
    // EXPECT_EQ would print megabytes on a failure.
    EXPECT_TRUE(r.out == wrapLines(decodeText(table, input), 77)) << "output differs";
}

TEST_F(RecodeCli, WaitsForTheWriterOfAFifo) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string fifo = path("fifo");
    // The function runs in the test's process while the recoder runs. Opening a FIFO for writing
    // needs a reader at the other end, so it cannot be done before the recoder has started.
    const Outcome r = run({"fifo"}, {}, -1, [&fifo] {
        // The writer comes only once the recoder holds the FIFO open, so a
        // recoder that took the missing writer for an empty input would print nothing.
        const int writer = openFifoForWriting(fifo);
        ASSERT_GE(writer, 0) << "no reader on the fifo: " << std::strerror(errno);
        const std::string_view text = "through a fifo";
        // Fourteen bytes fit into the FIFO's buffer at once, so one write takes them all. The
        // close that follows gives the recoder its end of input.
        EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(writer);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "through a fifo");
}

TEST_F(RecodeCli, EndsBySigpipeWhenTheReaderGoesAway) {
    // Eight mebibytes are far more than a pipe holds, so the recoder is still writing when the
    // reader leaves and cannot finish unnoticed.
    writeFile(path("big"), std::string(8 << 20, 'x'));
    // Runs in the child after the fixture has put SIGPIPE back to its default. A signal that is
    // ignored stays ignored across execv, so the recoder starts with it that way.
    const auto ignoreSigpipe = [] { ::signal(SIGPIPE, SIG_IGN); };
    const std::string brokenPipe = "vexlora-recode: write error: Broken pipe\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        // False closes the read end before the recoder starts, so its very first write fails. True
        // lets it get going and closes the pipe after the first bytes.
        bool readFirst;
        bool ignored; // SIGPIPE ignored by whoever started the recoder
        // The fixture gives 1000 plus the signal number for a process ended by a signal, so this
        // tells a death by SIGPIPE from an ordinary exit code.
        int status;
        std::string err;
    } cases[] = {
        {"reader gone before the start", {"big"}, false, false, 1000 + SIGPIPE, ""},
        {"reader leaves after a little", {"big"}, true, false, 1000 + SIGPIPE, ""},
        {"the help to no reader", {"--help"}, false, false, 1000 + SIGPIPE, ""},
        // Then the failed write is reported as any other.
        {"SIGPIPE ignored, reader gone", {"big"}, false, true, 1, brokenPipe},
        {"SIGPIPE ignored, reader leaves", {"big"}, true, true, 1, brokenPipe},
        {"SIGPIPE ignored, the help to no reader", {"--help"}, false, true, 1, brokenPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        // Close-on-exec, so that the recoder holds the write end only, as its standard output.
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        if (!c.readFirst)
            ::close(pipeFds[0]);
        const Outcome r = run(
            c.args, {}, pipeFds[1],
            [&] {
                ::close(pipeFds[1]);
                // Waits for real output before closing. The read blocks until the recoder has
                // written something, which makes sure the pipe breaks in the middle of the output
                // and not before it.
                if (c.readFirst) {
                    char some[100];
                    EXPECT_GT(::read(pipeFds[0], some, sizeof some), 0);
                    ::close(pipeFds[0]);
                }
            },
            c.ignored ? std::function<void()>(ignoreSigpipe) : std::function<void()>());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(RecodeCli, ReportsAFullOutputDevice) {
    // Linux opens this device like any other but fails writes to it with ENOSPC, so the error can
    // first appear when output is written.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const Outcome r = run({}, "some text", full);
    ::close(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: write error: No space left on device\n");
}

// UTF-8 text shared by the tests below, which convert it into the page or garbling they need. It
// has Russian letters alone, which is why KOI8-U gets a text of its own.
const std::string kPoem = "Мороз и солнце; день чудесный!\nЕще ты дремлешь, друг прелестный -\n"
                          "Пора, красавица, проснись.\n";

TEST_F(RecodeCli, GuessesTheCodePageOfFixedTexts) {
    // The name given to iconv and the name the recoder prints may differ, as with MACCYRILLIC and
    // MacCyrillic, so both are listed. The line has columns parted by two blanks: what the input
    // is, how to repair it, and the confidence. UTF-8 has no charset file, so its repair is an
    // option.
    const struct {
        const char* converter;
        const char* line; // the start of the one line --guess prints
    } cases[] = {
        {"KOI8-R", "KOI8-R read as WINDOWS-1251  koi8-r.charset  "},
        {"CP866", "CP866 read as WINDOWS-1251  cp866.charset  "},
        {"ISO-8859-5", "ISO-8859-5 read as WINDOWS-1251  iso-8859-5.charset  "},
        {"MACCYRILLIC", "MacCyrillic read as WINDOWS-1251  maccyrillic.charset  "},
        {"CP855", "CP855 read as WINDOWS-1251  cp855.charset  "},
        {"WINDOWS-1251", "WINDOWS-1251  windows-1251.charset  "},
        {"UTF-8", "UTF-8 read as WINDOWS-1251  --from-utf8  "},
    };
    // An empty second file adds no bytes, so the guess for both files together must equal the one
    // for the text alone.
    writeFile(path("second"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converter);
        const std::string text = encoded(kPoem, c.converter);
        const Outcome r = run({"--guess"}, text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(lines(r.out).size(), 1u) << r.out;
        EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << r.out;
        // The confidence: a number from 0 to 1 with two decimals.
        const std::string confidence = r.out.substr(std::strlen(c.line));
        // The exact figure is left open, so a change in how texts are weighed does not break this
        // test while the ranking still holds.
        EXPECT_TRUE(confidence == "1.00\n" || confidence.rfind("0.", 0) == 0) << confidence;

        // FILEs are one input, as for the recoding.
        writeFile(path("text"), text);
        // The output is compared whole, so the confidence must be the same too, although the text
        // now comes from files instead of standard input.
        EXPECT_EQ(run({"--guess", "text", "second"}).out, r.out);

        // Every repair tried, the best first, each once.
        const Outcome verbose = run({"--guess", "--verbose"}, text);
        EXPECT_EQ(verbose.status, 0);
        const auto ranked = lines(verbose.out);
        // The count is a lower bound, so new repairs can be added without a change here. It is an
        // ASSERT because the first line is read next.
        ASSERT_GE(ranked.size(), 13u) << verbose.out;
        EXPECT_EQ(ranked[0] + "\n", r.out);
        std::vector<std::string> repairs;
        // Cuts off the confidence at the last pair of blanks. Otherwise the same repair listed
        // twice with two different figures would pass as two repairs.
        for (const std::string& line : ranked)
            repairs.push_back(line.substr(0, line.rfind("  ")));
        // Sorting brings equal lines together, so adjacent_find reaching the end means that no
        // repair is listed twice.
        std::sort(repairs.begin(), repairs.end());
        EXPECT_EQ(std::adjacent_find(repairs.begin(), repairs.end()), repairs.end());
    }
    // Ukrainian letters tell KOI8-U from KOI8-R.
    const Outcome ukrainian = run(
        {"--guess"}, encoded("Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!", "KOI8-U"));
    EXPECT_EQ(ukrainian.out.rfind("KOI8-U read as WINDOWS-1251  koi8-u.charset  ", 0), 0u)
        << ukrainian.out;
    // A capital "Я" tells Windows-1251 from MacCyrillic, which reads that byte as "я".
    const std::string capital = "Я знаю, что ты придешь.\n";
    // The two blanks right after the name matter: they leave no room for "read as", so the text
    // must be taken as Windows-1251 that needs no repair.
    EXPECT_EQ(run({"--guess"}, encoded(capital, "WINDOWS-1251")).out.rfind("WINDOWS-1251  ", 0),
              0u);
    EXPECT_EQ(run({"--guess"}, encoded(capital, "MACCYRILLIC")).out.rfind("MacCyrillic ", 0), 0u);
}

TEST_F(RecodeCli, TellsThatAsciiTextHasNoCodePageAndPassesItOn) {
    const Outcome guess = run({"--guess"}, "plain ASCII, 7 bits\n");
    // Having nothing to guess from is a failure for --guess, whose whole result is the guess. With
    // --codepage auto the same text succeeds below, since ASCII bytes need no repair.
    EXPECT_EQ(guess.status, 1);
    EXPECT_EQ(guess.out, "");
    EXPECT_EQ(guess.err,
              "vexlora-recode: no Cyrillic letters in the input, so no code page to tell\n");
    const Outcome repaired = run({"--codepage", "auto", "--to-utf8"}, "plain ASCII, 7 bits\n");
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(repaired.out, "plain ASCII, 7 bits\n");
}

TEST_F(RecodeCli, NamesTheReverseOfAPageAndRepairsIt) {
    // A Windows-1251 mail shown by a KOI8-R reader and saved again.
    const std::string mail = encoded("оПХБЕР, ЙЮЙ ДЕКЮ?\n", "WINDOWS-1251");
    // "П" is byte 0xCF in Windows-1251, and KOI8-R reads that byte as "о", so the mail begins with
    // "оПХБЕР" where "Привет" was written. Undoing it maps the Windows-1251 byte of each shown
    // letter back to the byte it was shown for, here 0xEE to 0xCF.
    const Outcome guess = run({"--guess"}, mail);
    EXPECT_EQ(guess.status, 0) << guess.err;
    // The name stops before the last letter, so either KOI8-R or KOI8-U passes.
    EXPECT_EQ(guess.out.rfind("WINDOWS-1251 shown as KOI8-", 0), 0u) << guess.out;
    EXPECT_NE(guess.out.find(", saved as WINDOWS-1251  windows-1251-shown-as-koi8-"),
              std::string::npos)
        << guess.out;
    const Outcome repaired = run({"--codepage", "auto", "--to-utf8"}, mail);
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(repaired.out, "Привет, как дела?\n");
    // --verbose tells on standard error what was guessed, as --guess names it.
    const Outcome told = run({"--codepage", "auto", "--to-utf8", "--verbose"}, mail);
    EXPECT_EQ(told.out, "Привет, как дела?\n");
    // The whole line of the guess is repeated, confidence included. It goes to standard error so
    // that the repaired text on standard output stays unmixed.
    EXPECT_EQ(told.err, "vexlora-recode: guessed " + lines(guess.out).front() + "\n");
    // The same with the options the repair names, and its table saved for the window.
    const Outcome named = run({"--shown-as", "KOI8-R", "--to-utf8"}, mail);
    EXPECT_EQ(named.out, "Привет, как дела?\n");
    const Outcome saved = run({"--codepage=auto", "--save-charset", "repair.charset"}, mail);
    EXPECT_EQ(saved.status, 0) << saved.err;
    SubstitutionTable table = identityTable();
    // Loads the saved file in this process and decodes the mail with it, so the file is judged by
    // what it does to the text and not by how it is written.
    readCharset(table, readFile(path("repair.charset")));
    EXPECT_EQ(decodeText(table, mail), encoded("Привет, как дела?\n", "WINDOWS-1251"));
}

TEST_F(RecodeCli, RepairsUtf8GarblingsWithCodepageAuto) {
    // The poem in Windows-1251 bytes, for the case where those bytes were shown as another page.
    const std::string poem1251 = encoded(kPoem, "WINDOWS-1251");
    // The garbled inputs are made by reading bytes in the wrong page and writing what that shows
    // as UTF-8. The poem's first letter "М" is 0xD0 0x9C in UTF-8; shown as Windows-1251 it
    // becomes the two letters "Рњ", which take four bytes when saved as UTF-8. A repair has to
    // undo these steps in reverse order, hence the cases that need two options.
    const struct {
        const char* what;
        std::string input;
        const char* repair; // as --guess names it
    } cases[] = {
        {"UTF-8 text", kPoem, "--from-utf8"},
        {"UTF-8 shown as Windows-1251 and saved as UTF-8", decoded(kPoem, "WINDOWS-1251"),
         "--shown-as-utf8=WINDOWS-1251 --from-utf8"},
        {"UTF-8 shown as KOI8-R and saved as UTF-8", decoded(kPoem, "KOI8-R"),
         "--shown-as-utf8=KOI8-R --from-utf8"},
        {"Windows-1251 shown as Windows-1252 and saved as UTF-8", decoded(poem1251, "WINDOWS-1252"),
         "--shown-as-utf8=WINDOWS-1252"},
        {"KOI8-R shown as Windows-1251 and saved as UTF-8",
         decoded(encoded(kPoem, "KOI8-R"), "WINDOWS-1251"), "--from-utf8 --codepage=KOI8-R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome guess = run({"--guess"}, c.input);
        EXPECT_EQ(guess.status, 0) << guess.err;
        // The pairs of blanks on both sides bind the match to the whole column. Without them
        // "--from-utf8" would also be found at the end of "--shown-as-utf8=KOI8-R --from-utf8".
        EXPECT_NE(guess.out.find(std::string("  ") + c.repair + "  "), std::string::npos)
            << guess.out;
        const Outcome repaired = run({"--codepage", "auto", "--to-utf8"}, c.input);
        EXPECT_EQ(repaired.status, 0) << repaired.err;
        EXPECT_EQ(repaired.out, kPoem);
        // More than one table: refused as a charset.
        if (std::string_view(c.repair).find("utf8") != std::string_view::npos) {
            const Outcome save = run({"--codepage=auto", "--save-charset", "no.charset"}, c.input);
            // Asking to save such a repair fails the run as a file error does, and the check below
            // makes sure that no partial charset appears in the folder.
            EXPECT_EQ(save.status, 1);
            EXPECT_NE(save.err.find("no.charset: not saved"), std::string::npos) << save.err;
            EXPECT_FALSE(std::filesystem::exists(path("no.charset")));
        }
    }
}

TEST_F(RecodeCli, GivesBackUtf8TextWithCharactersWindows1251LacksWhereTheOutputHasThem) {
    // The last line holds ten characters that Windows-1251 lacks: "Ő", the arrow, three Japanese
    // characters, an emoji, three box-drawing characters and the root sign. The counts further
    // down come from these.
    const std::string text = kPoem + "Ő → 日本語 😀 ╔═╗ √\n";
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"UTF-8 text", text},
        {"UTF-8 shown as Windows-1251 and saved as UTF-8", decodedWithReplacement(text)},
        {"UTF-8 shown as KOI8-R and saved as UTF-8", decoded(text, "KOI8-R")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome repaired = run({"--codepage", "auto", "--to-utf8"}, c.input);
        EXPECT_EQ(repaired.status, 0) << repaired.err;
        EXPECT_EQ(repaired.err, "");
        // All ten must come through although the tables work on Windows-1251 bytes in between, and
        // the empty standard error above shows that none was counted as lost.
        EXPECT_EQ(repaired.out, text);
        // Into a page, what it has; the rest is "?" and counted.
        const Outcome cp866 = run({"--codepage", "auto", "--to-codepage", "CP866"}, c.input);
        EXPECT_EQ(cp866.out, encodedOrQuestionMarks(text, "CP866"));
        // CP866 has the three box-drawing characters and the root sign, which leaves six of the
        // ten without a place.
        EXPECT_EQ(cp866.err,
                  "vexlora-recode: 6 characters had no place on the way and became \"?\"\n");
        const Outcome cp1251 = run({"--codepage", "auto"}, c.input);
        EXPECT_EQ(cp1251.out, encodedOrQuestionMarks(text, "WINDOWS-1251"));
        // Here the output is Windows-1251, so all ten are lost.
        EXPECT_EQ(cp1251.err,
                  "vexlora-recode: 10 characters had no place on the way and became \"?\"\n");
    }
    // The Identity set loses nothing between UTF-8 and UTF-8, U+0098 included.
    const Outcome identity = run({"--from-utf8", "--to-utf8"}, text + "\u0098");
    EXPECT_EQ(identity.out, text + "\u0098");
    EXPECT_EQ(identity.err, "");
    // A table that gives another byte for 0x98 leaves nothing for them to stand on.
    const Outcome elsewhere = run({"--set", "152=x", "--utf8"}, "ő → Итог");
    // Entry 152 is byte 0x98, the one Windows-1251 assigns no character. With that entry changed,
    // "ő" and the arrow become "?", while the Cyrillic letters, which have bytes of their own, are
    // not affected.
    EXPECT_EQ(elsewhere.out, "? ? Итог");
    EXPECT_EQ(elsewhere.err,
              "vexlora-recode: 2 characters had no place on the way and became \"?\"\n");
}

TEST_F(RecodeCli, RepairsUtf8ShownAsWindows1251WhereTheViewerPutAReplacementCharacter) {
    // Shown by a viewer that put U+FFFD for 0x98, the second byte of "И" and "ј".
    const std::string text = "Иди, Јована, и реци им.\n" + kPoem;
    // "И" is 0xD0 0x98 and "ј" is 0xD1 0x98 in UTF-8, so these letters lose their second byte to
    // the replacement character.
    const std::string shown = decodedWithReplacement(text);
    const Outcome guess = run({"--guess"}, shown);
    EXPECT_EQ(guess.out.rfind("UTF-8 shown as WINDOWS-1251, saved as UTF-8  ", 0), 0u) << guess.out;
    const Outcome repaired = run({"--codepage", "auto", "--to-utf8"}, shown);
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    // The letters can be recovered because Windows-1251 has just one byte without a character:
    // U+FFFD in the shown text must stand for 0x98, which makes 0xD0 0x98, "И", whole again.
    EXPECT_EQ(repaired.out, text);
    // The repair named outright must give the same text as the guess, so the recovery does not
    // hang on the guessing.
    EXPECT_EQ(run({"--shown-as-utf8", "WINDOWS-1251", "--utf8"}, shown).out, text);
}

TEST_F(RecodeCli, GivesEveryCharacterOfTheCodePage) {
    // Box drawing, a square root and a black square, which Windows-1251 lacks.
    const std::string drawing = "╔═╗ √2 ■ Итог\n║ ║\n╚═╝\n";
    // In CP866 each of these characters is one byte, so the tests below can cut the text by bytes
    // without splitting a character.
    const std::string cp866 = encoded(drawing, "CP866");
    const Outcome utf8 = run({"--codepage", "CP866", "--to-utf8"}, cp866);
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(utf8.out, drawing);
    EXPECT_EQ(utf8.err, "");
    // Capitals and cutting still see one character for each of them.
    const Outcome cut =
        run({"--codepage", "CP866", "--to-utf8", "--width", "4"}, cp866.substr(0, 4));
    // The first four bytes are three box-drawing characters and a space. They take ten bytes in
    // UTF-8, yet fill one line of width 4 exactly, so the width is counted in characters.
    EXPECT_EQ(cut.out, "╔═╗ \r\n");
    // Into another page, and back to Windows-1251 where the count of what it lacks is told.
    const Outcome koi8 = run({"--codepage", "CP866", "--to-codepage", "KOI8-R"}, cp866);
    EXPECT_EQ(koi8.status, 0) << koi8.err;
    EXPECT_EQ(koi8.out, encoded(drawing, "KOI8-R"));
    const Outcome cp1251 = run({"--codepage", "CP866"}, cp866);
    EXPECT_EQ(cp1251.out, encoded("??? ?2 ? Итог\n? ?\n???\n", "WINDOWS-1251"));
    // Ten in all: three in the top edge, the root sign, the square, two sides and three in the
    // bottom edge.
    EXPECT_EQ(cp1251.err,
              "vexlora-recode: 10 characters had no place on the way and became \"?\"\n");
}

TEST_F(RecodeCli, CountsWhatBecameAQuestionMarkAndCanRefuseIt) {
    // The bytes 0xFF and 0xD0 at the end of the first input are not valid UTF-8, the second
    // because its character is cut off, and each becomes one "?". "€" is 0x88 in Windows-1251, so
    // the second case loses 0xFF alone and the message turns to the singular. KOI8-R lacks the
    // characters of 0x80 and 0x85. In the last case the "?" was in the input, so it is not
    // counted.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string expected;
        const char* err;
    } cases[] = {
        {{"--utf8"},
         "привет, € \xF0\x9F\x98\x80 日本\xFF\xD0",
         "привет, € \xF0\x9F\x98\x80 日本??",
         "vexlora-recode: 2 characters had no place on the way and became \"?\"\n"},
        {{"--from-utf8"},
         "Привет €\xFF",
         "\xCF\xF0\xE8\xE2\xE5\xF2 \x88?",
         "vexlora-recode: 1 character had no place on the way and became \"?\"\n"},
        {{"--to-codepage", "KOI8-R"},
         "\xCF\xF0\xE8 \x80\x85",
         encoded("При ??", "KOI8-R"),
         "vexlora-recode: 2 characters had no place on the way and became \"?\"\n"},
        {{"--to-codepage", "KOI8-R"}, "\xCF\xF0\xE8?", encoded("При?", "KOI8-R"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, c.err);
    }
    // --strict makes it an error, and the output file stays as it was.
    writeFile(path("kept"), "old contents");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--strict", "--utf8", "-o", "kept"},
                                               {"--strict", "--codepage", "CP866", "-o", "kept"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // The CP866 bytes fail both ways: read as UTF-8 they are not valid, and read as CP866 they
        // are drawing characters for which the Windows-1251 output has no place.
        const Outcome r = run(args, encoded("╔═╗ √", "CP866"));
        EXPECT_NE(r.status, 0);
        // The file named by -o must not be emptied or replaced until the run has succeeded.
        EXPECT_EQ(readFile(path("kept")), "old contents");
    }
    const Outcome strict =
        run({"--strict", "--codepage", "CP866", "-o", "kept"}, encoded("Итог √", "CP866"));
    // Here four letters and a space convert before the root sign fails, so the error also ends a
    // run whose beginning was fine.
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, "vexlora-recode: a character has no place on the way (--strict): the "
                          "output stops here\n");
    // Where every character has its place, --strict changes nothing.
    EXPECT_EQ(run({"--strict", "--utf8"}, "Итог").out, "Итог");
}

TEST_F(RecodeCli, FileSizeLimitIsAWriteErrorNamingTheFile) {
    writeFile(path("saved.charset"), "old");
    const auto limitFileSize = [] {
        // The limit of 1000 bytes is both the soft and the hard one. Passing it raises SIGXFSZ,
        // which the fixture has set back to its default of ending the process. An exit code of 1,
        // instead of 1000 plus the signal, therefore shows that the recoder deals with the signal
        // and sees the failed write.
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const Outcome saving = run({"--save-charset", "saved.charset"}, "", -1, {}, limitFileSize);
    EXPECT_EQ(saving.status, 1);
    EXPECT_EQ(saving.err, "vexlora-recode: saved.charset: File too large\n");
    // The old contents are still there, so the new ones cannot have been written straight over
    // them.
    EXPECT_EQ(readFile(path("saved.charset")), "old");
    // Counts what is in the work folder: the old charset alone, with no half-written file beside
    // it. The fixture keeps its own files in a second folder, so they do not disturb the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_),
                            std::filesystem::directory_iterator()),
              1);

    const Outcome output = run({}, std::string(4000, 'x'), -1, {}, limitFileSize);
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "vexlora-recode: write error: File too large\n");
    // Standard output is a file here, and what was written before the limit stays in it: 1000 of
    // the 4000 bytes.
    EXPECT_EQ(output.out, std::string(1000, 'x'));
}

TEST_F(RecodeCli, ReadsCharsetsFromPipesFifosAndProcFilesToTheirEnd) {
    // A pipe the recoder inherits, as the shell's <(...) gives it.
    int pipeFds[2];
    // Both ends are closed on exec, so the recoder does not inherit the write end. If it held that
    // end open, it would never see the end of its own input.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    // Takes the flag off the read end again, as this is the one end the recoder must inherit.
    ASSERT_EQ(::fcntl(pipeFds[0], F_SETFD, 0), 0);
    // The second line is longer than a pipe's usual buffer of 64 KiB, so the charset cannot arrive
    // in one read.
    const std::string lines = "065=Z\r\n066=" + std::string(100000, 'y') + "\r\n";
    // The write blocks until the recoder has read part of the text. It needs a thread of its own,
    // because run returns only when the recoder has ended.
    std::thread writer([&] {
        EXPECT_EQ(::write(pipeFds[1], lines.data(), lines.size()),
                  static_cast<ssize_t>(lines.size()));
        ::close(pipeFds[1]);
    });
    // fork and execv keep descriptor numbers, so the number known here names the same pipe inside
    // the recoder.
    const Outcome piped = run({"--charset", "/dev/fd/" + std::to_string(pipeFds[0])}, "AB");
    writer.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(piped.status, 0) << piped.err;
    // "A" becomes "Z" and "B" the whole long entry, so a charset read only in part would give a
    // shorter text. A failure prints the size instead of the text.
    EXPECT_TRUE(piped.out == "Z" + std::string(100000, 'y')) << piped.out.size() << " bytes";

    // A FIFO whose writer comes once the recoder is waiting for it.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string fifo = path("fifo");
    const Outcome fromFifo = run({"--charset", "fifo"}, "A", -1, [&fifo] {
        const int fd = openFifoForWriting(fifo);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        // Seven is the length of the line, its carriage return and line feed included.
        EXPECT_EQ(::write(fd, "065=Z\r\n", 7), 7);
        ::close(fd);
    });
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, "Z");

    // A /proc file tells size 0; the recoder's environment holds the line.
    const Outcome proc =
        run({"--charset", "/proc/self/environ"}, "A", -1, {}, [] { ::setenv("065", "Z", 1); });
    EXPECT_EQ(proc.status, 0) << proc.err;
    // The variable named "065" is set in the child before execv, so "065=Z" stands in the
    // recoder's environment as an entry for code 65, the letter "A". A reader that trusted the
    // size of 0 would take the charset as empty and print "A".
    EXPECT_EQ(proc.out, "Z");
}

TEST_F(RecodeCli, ReportsACharsetThatCannotBeReadAndWritesNothing) {
    // This file can be opened, but reading it from the start fails, since nothing is mapped at
    // address 0. The failure thus comes after the check that the file exists, and still has to
    // stop both the output and the save.
    const Outcome r = run({"--charset", "/proc/self/mem", "--save-charset", "saved.charset"}, "A");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: /proc/self/mem: Input/output error\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("saved.charset")));
}

} // namespace

namespace {

TEST(BundledCharsets, TransliterationFilesHoldTheirTables) {
    for (const std::string_view scheme : transliterationNames()) {
        SCOPED_TRACE(scheme);
        const std::string file =
            std::string(VEXLORA_CHARSET_DIR "/translit-") + std::string(scheme) + ".charset";
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in.good()) << file;
        std::ostringstream contents;
        contents << in.rdbuf();
        // Starts from the identity, so a letter whose line is missing from the file keeps its own
        // byte and differs from the scheme's table.
        SubstitutionTable table = identityTable();
        readCharset(table, contents.str());
        // Compares all 256 entries at once, so the file and the built-in table cannot drift apart
        // unnoticed when one of them is edited.
        EXPECT_EQ(table.entries, transliterationTable(scheme)->entries);
    }
}

TEST(BundledCharsets, ReverseFilesUndoWindows1251ShownAsTheirPage) {
    for (const std::string_view name : supportedCodePageNames()) {
        // Windows-1251 shown as itself is not garbled, so there is no reverse to hold in a file.
        if (name == "WINDOWS-1251")
            continue;
        std::string stem;
        // Lower-cases the ASCII capitals by adding 32 and leaves digits and dashes alone, so
        // "KOI8-R" gives the file name part "koi8-r". Every supported page needs such a file, and
        // adding a page without one fails here.
        for (const char c : name)
            stem += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        SCOPED_TRACE(stem);
        const std::string file =
            std::string(VEXLORA_CHARSET_DIR "/windows-1251-shown-as-") + stem + ".charset";
        SubstitutionTable table = identityTable();
        readCharset(table, readFile(file));
        EXPECT_EQ(table.entries, reverseCodePageTable(name)->entries);
    }
}

TEST_F(RecodeCli, WritesTheResultToTheOutputFile) {
    writeFile(path("in"), "abcdef");
    // The same run in three spellings: short options, long options with "=", and values joined to
    // the letter. In the last the output is named twice, and the options may stand before or after
    // the input.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "out", "-w", "4", "in"},
          std::vector<std::string>{"in", "--output=out", "--width=4"},
          std::vector<std::string>{"-oout", "--out", "out", "-w4", "in"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // The old file has 24 bytes and the result 10, so a file written over without being cut
        // would keep the old tail.
        writeFile(path("out"), "an older and longer file");
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(path("out")), "abcd\r\nef\r\n");
    }
    // The one line of a guess goes there too.
    const Outcome guess = run({"--guess", "-o", "guess"}, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    EXPECT_EQ(guess.status, 0) << guess.err;
    EXPECT_EQ(guess.out, "");
    // The prefix ends before the confidence, whose figure is left open here as in the other tests
    // of a guess.
    EXPECT_EQ(readFile(path("guess")).rfind("WINDOWS-1251  windows-1251.charset  ", 0), 0u);
}

TEST_F(RecodeCli, KeepsTheOutputFileWhenTheRunFails) {
    writeFile(path("a"), "text of a");
    // The first two runs fail before any text is read. In the last two the file opens and then
    // fails on reading, and for the third of the list that happens when the text of "a" has
    // already been through the recoder.
    const std::vector<std::vector<std::string>> failing = {
        {"-o", "kept", "a", "missing"},
        {"-o", "kept", "--charset", "missing", "a"},
        // Fails while reading, after part of the result was written.
        {"-o", "kept", "a", "/proc/self/mem"},
        {"-o", "kept", "--guess", "/proc/self/mem"},
    };
    for (const auto& args : failing) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Written anew for each case, so damage done by one run cannot show up as the failure of
        // the next.
        writeFile(path("kept"), "old contents");
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The folder holds "a" and "kept"; a temporary file left behind would raise the count
        // below to three.
        EXPECT_EQ(readFile(path("kept")), "old contents");
        // Nothing half-written is left beside it either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_),
                                std::filesystem::directory_iterator()),
                  2);
    }
    // The folder for the output does not exist. The message names the path as given, not that of
    // any file the recoder makes for itself.
    const Outcome noFolder = run({"-o", "no/such/folder", "a"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err, "vexlora-recode: no/such/folder: No such file or directory\n");
}

TEST_F(RecodeCli, RefusesAnOutputThatIsAlsoAnInput) {
    writeFile(path("a"), "text of a");
    writeFile(path("b"), "text of b");
    // A symbolic and a hard link give "a" and "b" second names. Comparing the paths as text would
    // miss both, so the check has to tell whether two names lead to the same file.
    ASSERT_EQ(::symlink("a", path("link").c_str()), 0);
    ASSERT_EQ(::link(path("b").c_str(), path("hard").c_str()), 0);
    // The name is the output's as it was typed, "./a" and not "a". The clash counts with any of
    // the inputs, not just the first: in the second and third cases "a" is the last one.
    const struct {
        std::vector<std::string> args;
        const char* name;
    } cases[] = {
        {{"-o", "a", "a"}, "a"},
        {{"b", "a", "--output", "./a"}, "./a"},
        {{"-o", "link", "b", "a"}, "link"},
        {{"-o", "hard", "b"}, "hard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "vexlora-recode: " + std::string(c.name) + ": input file is output file\n");
        // The inputs must be whole: opening the output for writing before the check would already
        // have emptied them.
        EXPECT_EQ(readFile(path("a")), "text of a");
        EXPECT_EQ(readFile(path("b")), "text of b");
    }
    // Standard input redirected from the output file counts too.
    const int in = ::open(path("a").c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    // No input is named here, so the recoder can find the clash through the open descriptor alone.
    const Outcome fromStdin = run({"-o", "a"}, {}, -1, {}, {}, in);
    ::close(in);
    EXPECT_EQ(fromStdin.status, 1);
    EXPECT_EQ(fromStdin.err, "vexlora-recode: a: input file is output file\n");
    EXPECT_EQ(readFile(path("a")), "text of a");
}

} // namespace
