// vexlora-recode as a user runs it: options, files, errors and exit codes.

#include "core/charset.hpp"
#include "core/codepage.hpp"
#include "core/decode.hpp"

#include <gtest/gtest.h>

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

namespace {

constexpr const char* kRecoder = VEXLORA_RECODE_PATH;
constexpr const char* kUsageLine =
    "vexlora-recode: usage: vexlora-recode [OPTIONS] [FILE...] (see --help)";

struct Outcome {
    int status = -1; // the exit code, or 1000 + the signal that ended it
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class RecodeCli : public ::testing::Test {
  protected:
    void SetUp() override {
        char work[] = "/tmp/vexlora-recode-test-XXXXXX";
        ASSERT_NE(::mkdtemp(work), nullptr);
        work_ = work;
        io_ = work_ + ".io";
        std::filesystem::create_directory(io_);
    }
    void TearDown() override {
        std::filesystem::remove_all(work_);
        std::filesystem::remove_all(io_);
    }

    [[nodiscard]] std::string path(const std::string& name) const { return work_ + "/" + name; }

    // Runs the recoder in the work folder with `input` on standard input.
    // Standard output goes to a file unless `stdoutFd` is given; `whileRunning`
    // runs in this process while the recoder does, `inChild` in the recoder's
    // process just before it starts.
    Outcome run(const std::vector<std::string>& args, std::string_view input = {},
                int stdoutFd = -1, const std::function<void()>& whileRunning = {},
                const std::function<void()>& inChild = {}) {
        const std::string in = io_ + "/stdin", out = io_ + "/stdout", err = io_ + "/stderr";
        writeFile(in, input);
        std::vector<char*> argv{const_cast<char*>(kRecoder)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        if (pid == 0) {
            const int inFd = ::open(in.c_str(), O_RDONLY);
            const int outFd =
                stdoutFd >= 0 ? stdoutFd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(work_.c_str()) != 0 ||
                ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            // The test runner may ignore these; the recoder must not rely on either.
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            if (inChild)
                inChild();
            ::execv(kRecoder, argv.data());
            ::_exit(127);
        }
        if (whileRunning)
            whileRunning();
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        result.out = stdoutFd >= 0 ? std::string() : readFile(out);
        result.err = readFile(err);
        return result;
    }

    std::string work_;
    std::string io_;
};

struct DecodeCase {
    std::vector<std::string> args;
    std::string input;
    std::string expected;
};

TEST_F(RecodeCli, DecodesAsTheOptionsSay) {
    using namespace std::string_literals;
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
        {{"--utf8"}, "привет, € \xF0\x9F\x98\x80 日本\xFF", "привет, € ? ???"},
        {{"--utf8", "--layout", "lower"}, "priwet", "привет"},
        {{"--utf8", "--set", "97=жж"}, "abc", "жжbc"},
        {{"--set", "97=жж", "--utf8"}, "abc", "жжbc"},
        {{"--utf8", "--substitute", "ЯВ"}, "\x01\x02\x03", "ЯВ\x03"},
        {{"--utf8", "--width", "2"}, "жжж", "жж\r\nж\r\n"},
        {{"--"}, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(RecodeCli, PassesEveryByteThroughTheIdentitySet) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    const Outcome r = run({}, bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{0}" + bytes.substr(1));
}

TEST_F(RecodeCli, ConcatenatesFilesWithAnyNames) {
    // Spaces, quotes, a leading dash, bytes that are not UTF-8, a glob character.
    const std::vector<std::string> names = {
        "plain", "with space", "it's \"quoted\"", "-dash", "\xCF\xF0\xE8\xE2\xE5\xF2 \xFF\xFE",
        "*"};
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string contents = std::string("<").append(std::to_string(i)).append(">");
        writeFile(path(names[i]), contents);
        expected += contents;
    }
    std::vector<std::string> args = {"--"};
    args.insert(args.end(), names.begin(), names.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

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
            EXPECT_NE(each.err.find("--width"), std::string::npos) << each.err;
            continue;
        }
        EXPECT_EQ(each.status, 0) << each.err;
        EXPECT_EQ(each.out, c.expected);
    }
}

TEST_F(RecodeCli, UsesFilesWithOddNamesAsCharsets) {
    const std::string name = "-\xFF odd \"name\".charset";
    SubstitutionTable table = identityTable();
    setEntry(table, 'a', "[a]");
    writeFile(path(name), writeCharset(table));
    const Outcome r = run({"--charset", name, "--save-charset", "--", "--"}, "ab");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[a]b");
    // "--" as the value of --save-charset is a name, not the end of the options.
    EXPECT_EQ(readFile(path("--")), writeCharset(table));
}

struct UsageErrorCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(RecodeCli, RejectsBadOptionsWithAUsageLine) {
    const UsageErrorCase cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--Width", "3"}, "unknown option '--Width'"},
        {{"--width"}, "option '--width' needs a value"},
        {{"--set"}, "option '--set' needs a value"},
        {{"--utf8=yes"}, "option '--utf8' takes no value"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"--width", "-1"}, "invalid value '-1' for --width"},
        {{"--width", "abc"}, "invalid value 'abc' for --width"},
        {{"--width", "2147483648"}, "invalid value '2147483648' for --width"},
        {{"--width", ""}, "invalid value '' for --width"},
        {{"--width", " 5"}, "invalid value ' 5' for --width"},
        {{"--width", "$10"}, "invalid value '$10' for --width"},
        {{"--preset", "Identity"}, "invalid value 'Identity' for --preset"},
        {{"--layout", "middle"}, "invalid value 'middle' for --layout (upper or lower)"},
        {{"--caps", "all"}, "invalid value 'all' for --caps (sentences or words)"},
        {{"--set", "256=x"}, "invalid value '256=x' for --set"},
        {{"--set", "-1=x"}, "invalid value '-1=x' for --set"},
        {{"--set", "x=1"}, "invalid value 'x=1' for --set"},
        {{"--set", "65"}, "invalid value '65' for --set"},
        {{"--set", "=x"}, "invalid value '=x' for --set"},
        {{"--codepage", "KOI8"},
         "unsupported code page 'KOI8' for --codepage (supported: KOI8-R, KOI8-U, CP866, "
         "ISO-8859-5, MacCyrillic, CP855, WINDOWS-1251)"},
        {{"--codepage", "UTF-8"}, "unsupported code page 'UTF-8'"},
        // Left to right: the first problem is the one reported, even before --help.
        {{"--caps", "words", "--bogus", "--help"}, "unknown option '--bogus'"},
        // A usage error comes before looking at any file.
        {{"missing", "--width", "x"}, "invalid value 'x' for --width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = run(c.args, "input");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const auto errLines = lines(r.err);
        ASSERT_EQ(errLines.size(), 2u) << r.err;
        EXPECT_EQ(errLines[0].rfind("vexlora-recode: " + std::string(c.message), 0), 0u) << r.err;
        EXPECT_EQ(errLines[1], kUsageLine);
    }
}

struct FileErrorCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(RecodeCli, ReportsFilesThatCannotBeReadOrWritten) {
    writeFile(path("a"), "text of a");
    std::filesystem::create_directory(path("dir"));
    const FileErrorCase cases[] = {
        {{"missing"}, "cannot open missing: No such file or directory"},
        // Every file is opened before anything is written.
        {{"a", "missing file"}, "cannot open missing file: No such file or directory"},
        {{"a", "dir"}, "cannot open dir: Is a directory"},
        {{"--charset", "missing.charset", "a"},
         "cannot open missing.charset: No such file or directory"},
        {{"--charset", "dir", "a"}, "cannot open dir: Is a directory"},
        {{"--save-charset", "no/such/folder", "a"},
         "cannot create no/such/folder: No such file or directory"},
        {{"a", "--save-charset", "dir"}, "cannot create dir: Is a directory"},
        {{"--charset", "a", "--", "--charset"}, "cannot open --charset: No such file or directory"},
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
    const Outcome r = run({"--save-charset", "saved", "--charset", "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("saved")));
    const Outcome input = run({"--save-charset", "saved", "missing"});
    EXPECT_EQ(input.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("saved")));
}

TEST_F(RecodeCli, SavesTheTableAsItStandsAtThatPoint) {
    const Outcome r =
        run({"--layout", "upper", "--save-charset", "first", "--set", "97=several bytes", "--set",
             "10=", "--save-charset", "second.txt", "--preset", "blank-controls"},
            "a\t");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "several bytes ");

    SubstitutionTable expected = identityTable();
    applyLayoutPairs(expected, false);
    EXPECT_EQ(readFile(path("first")), writeCharset(expected));
    setEntry(expected, 'a', "several bytes");
    setEntry(expected, 10, "");
    EXPECT_EQ(readFile(path("second.txt")), writeCharset(expected));
    // Exactly the names given: no extension is added.
    EXPECT_FALSE(std::filesystem::exists(path("first.charset")));
    EXPECT_FALSE(std::filesystem::exists(path("second.txt.charset")));
}

TEST_F(RecodeCli, ReadsBackWhatItSaved) {
    const std::vector<std::string> tableArgs = {"--codepage", "CP866", "--set", "65=",   "--set",
                                                "66=three",   "--set", "13=\r", "--set", "0=NUL"};
    std::string input;
    for (int b = 0; b < 256; ++b)
        input += static_cast<char>(b);
    std::vector<std::string> saving = tableArgs;
    saving.insert(saving.end(), {"--save-charset", "cp866.charset"});
    const Outcome direct = run(saving, input);
    ASSERT_EQ(direct.status, 0) << direct.err;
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
    const Outcome reread = run({"--charset", "cp866.charset"}, input);
    EXPECT_EQ(reread.status, 0) << reread.err;
    EXPECT_EQ(reread.out, direct.out);
}

TEST_F(RecodeCli, ShowsHelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: vexlora-recode [OPTIONS] [FILE...]\n", 0), 0u);
    for (const char* option :
         {"--preset", "--layout", "--substitute", "--set", "--codepage", "--charset",
          "--save-charset", "--caps", "--width", "--utf8", "--help", "--version", "Exit status"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.out.find(option), std::string::npos);
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vexlora-recode 1.3.2\n");
    // Left to right: --help stops before a missing file is looked at.
    const Outcome early = run({"--width", "3", "--help", "missing", "--bogus"});
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.out, help.out);
}

TEST_F(RecodeCli, StreamsLargeInputsAcrossReadChunks) {
    // Several read chunks of random bytes, through a table with long entries.
    std::mt19937 random(1251);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input(3'000'000, '\0');
    for (char& c : input)
        c = static_cast<char>(byte(random));
    writeFile(path("big"), input);
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, true);
    setEntry(table, 'A', "<<A>>");
    setEntry(table, 'B', "");
    const Outcome r =
        run({"--layout", "lower", "--set", "65=<<A>>", "--set", "66=", "--width", "77", "big"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == wrapLines(decodeText(table, input), 77)) << "output differs";
}

TEST_F(RecodeCli, WaitsForTheWriterOfAFifo) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string fifo = path("fifo");
    const Outcome r = run({"fifo"}, {}, -1, [&fifo] {
        // The recoder is started first: it must be waiting for a writer by now,
        // and this open fails at once (rather than hangs) when no reader is there.
        ::usleep(200'000);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0) << "no reader on the fifo: " << std::strerror(errno);
        const std::string_view text = "through a fifo";
        EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(writer);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "through a fifo");
}

TEST_F(RecodeCli, EndsQuietlyWhenTheReaderGoesAway) {
    writeFile(path("big"), std::string(8 << 20, 'x'));
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "reader leaves after a little" : "reader gone before the start");
        int pipeFds[2];
        // Close-on-exec, so that the recoder holds the write end only, as its standard output.
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        if (!readFirst)
            ::close(pipeFds[0]);
        const Outcome r = run({"big"}, {}, pipeFds[1], [&] {
            ::close(pipeFds[1]);
            if (readFirst) {
                char some[100];
                EXPECT_GT(::read(pipeFds[0], some, sizeof some), 0);
                ::close(pipeFds[0]);
            }
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(RecodeCli, ReportsAFullOutputDevice) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const Outcome r = run({}, "some text", full);
    ::close(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: cannot write standard output: No space left on device\n");
}

TEST_F(RecodeCli, FileSizeLimitIsAWriteErrorNamingTheFile) {
    writeFile(path("saved.charset"), "old");
    const auto limitFileSize = [] {
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const Outcome saving = run({"--save-charset", "saved.charset"}, "", -1, {}, limitFileSize);
    EXPECT_EQ(saving.status, 1);
    EXPECT_EQ(saving.err, "vexlora-recode: cannot write saved.charset: File too large\n");
    EXPECT_EQ(readFile(path("saved.charset")), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_),
                            std::filesystem::directory_iterator()),
              1);

    const Outcome output = run({}, std::string(4000, 'x'), -1, {}, limitFileSize);
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "vexlora-recode: cannot write standard output: File too large\n");
    EXPECT_EQ(output.out, std::string(1000, 'x'));
}

TEST_F(RecodeCli, ReadsCharsetsFromPipesFifosAndProcFilesToTheirEnd) {
    // A pipe the recoder inherits, as the shell's <(...) gives it.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(pipeFds[0], F_SETFD, 0), 0);
    const std::string lines = "065=Z\r\n066=" + std::string(100000, 'y') + "\r\n";
    std::thread writer([&] {
        EXPECT_EQ(::write(pipeFds[1], lines.data(), lines.size()),
                  static_cast<ssize_t>(lines.size()));
        ::close(pipeFds[1]);
    });
    const Outcome piped = run({"--charset", "/dev/fd/" + std::to_string(pipeFds[0])}, "AB");
    writer.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == "Z" + std::string(100000, 'y')) << piped.out.size() << " bytes";

    // A FIFO whose writer comes once the recoder is waiting for it.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string fifo = path("fifo");
    const Outcome fromFifo = run({"--charset", "fifo"}, "A", -1, [&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::write(fd, "065=Z\r\n", 7), 7);
        ::close(fd);
    });
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, "Z");

    // A /proc file tells size 0; the recoder's environment holds the line.
    const Outcome proc =
        run({"--charset", "/proc/self/environ"}, "A", -1, {}, [] { ::setenv("065", "Z", 1); });
    EXPECT_EQ(proc.status, 0) << proc.err;
    EXPECT_EQ(proc.out, "Z");
}

TEST_F(RecodeCli, ReportsACharsetThatCannotBeReadAndWritesNothing) {
    const Outcome r = run({"--charset", "/proc/self/mem", "--save-charset", "saved.charset"}, "A");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: cannot read /proc/self/mem: Input/output error\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("saved.charset")));
}

} // namespace
