// Where vexlora-recode writes: descriptors it was given by name, and pipes
// whose reader went away.

#include "core/files/charset.hpp"
#include "recode_cli_fixture.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vexlora;
using namespace vexlora::test;

namespace {

// Everything a pipe gives until its last writer closes it.
std::string drain(int fd) {
    // read returns 0 once no write end is left open and -1 on an error, and either ends the loop.
    // A caller that still holds a write end of its own would wait here for ever.
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

// What saving the unchanged table must give, taken from writeCharset itself, so that the tests
// below check where the bytes go and not how the format looks.
const std::string kIdentityCharset = std::get<AnsiText>(writeCharset(identityTable()));

// Opening /dev/stdout anew by name could write over the start of the log or cut it off. The
// recoder has to write through the descriptor it holds, whose O_APPEND puts the new bytes after
// the earlier lines.
TEST_F(RecodeCli, AppendsThroughTheStandardOutputTheShellOpened) {
    writeFile(path("small.txt"), "new lines\n");
    const struct {
        std::vector<std::string> args;
        std::string added;
    } cases[] = {
        {{"-o", "/dev/stdout", "small.txt"}, "new lines\n"},
        {{"--save-charset", "/dev/stdout", "-o", "/dev/null", "small.txt"}, kIdentityCharset},
        {{"--save-charset", "/dev/stdout", "small.txt"}, kIdentityCharset + "new lines\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // As the shell opens it for "vexlora-recode ... >> log.txt".
        writeFile(path("log.txt"), "earlier lines\n");
        const int log = ::open(path("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(log, 0);
        const Outcome r = run(c.args, {}, log);
        ::close(log);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(path("log.txt")), "earlier lines\n" + c.added);
    }
    // Standard output is still the file it is, and so may not be an input.
    const int log = ::open(path("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    // log.txt is both the input and the file behind standard output here. Reading it while
    // appending to it could feed the recoder its own output, so the run must stop before it
    // writes.
    const Outcome same = run({"-o", "/dev/stdout", "log.txt"}, {}, log);
    ::close(log);
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "vexlora-recode: /dev/stdout: input file is output file\n");
    // The log still holds what the last case of the loop left, the saved table and then the text,
    // so this line depends on the order of the cases.
    EXPECT_EQ(readFile(path("log.txt")), "earlier lines\n" + kIdentityCharset + "new lines\n");
}

TEST_F(RecodeCli, WritesThroughAPipeOnStandardOutputOrAnyDescriptorByName) {
    writeFile(path("small.txt"), "text");
    // A name that says nothing of standard output: the recoder has to follow the link to learn
    // which descriptor is meant.
    ASSERT_EQ(::symlink("/dev/stdout", path("out-link").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        int descriptor; // where the recoder holds the pipe
        // Where the table and the text share one pipe, the table comes first, whichever of the two
        // options is given first.
        std::string expected;
    } cases[] = {
        {{"-o", "/dev/stdout", "small.txt"}, 1, "text"},
        {{"--save-charset", "/dev/stdout", "small.txt"}, 1, kIdentityCharset + "text"},
        {{"-o", "out-link", "--save-charset=out-link", "small.txt"}, 1, kIdentityCharset + "text"},
        {{"-o", "/dev/fd/5", "small.txt"}, 5, "text"},
        {{"--save-charset", "/proc/self/fd/5", "-o", "/dev/fd/5", "small.txt"},
         5,
         kIdentityCharset + "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        int pipeFds[2];
        // Close-on-exec keeps both ends out of the recoder, except where one is put on the
        // descriptor under test.
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        std::string got;
        const int writeEnd = pipeFds[1];
        // The first function runs in this process while the recoder works, the second in the child
        // before the exec. Each process has its own descriptors, so closing writeEnd here takes
        // nothing from the child.
        const Outcome r = run(
            c.args, {}, c.descriptor == 1 ? writeEnd : -1,
            [&] {
                ::close(writeEnd);
                got = drain(pipeFds[0]);
            },
            [&] {
                // Kept across the exec even where the pipe already is that descriptor.
                if (c.descriptor != 1 && ::dup2(writeEnd, c.descriptor) == c.descriptor)
                    ::fcntl(c.descriptor, F_SETFD, 0);
            });
        ::close(pipeFds[0]);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(got, c.expected);
    }
}

// Standard input is a file open for reading only. Opening /dev/stdin by name for writing could
// succeed and empty that file, so the error and the kept contents together show that the
// descriptor itself was used.
TEST_F(RecodeCli, RefusesADescriptorOpenOnlyForReading) {
    writeFile(path("small.txt"), "text");
    const Outcome r = run({"-o", "/dev/stdin", "small.txt"}, "kept");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: /dev/stdin: Bad file descriptor\n");
    EXPECT_EQ(readFile(io_ + "/stdin"), "kept");
}

// Whether an input took the number or not, the message is the same.
TEST_F(RecodeCli, RefusesADescriptorItWasNotGiven) {
    writeFile(path("small.txt"), "text");
    const struct {
        std::vector<std::string> args;
        int closed; // the descriptor the recoder starts without
    } cases[] = {
        {{"-o", "/dev/fd/3", "small.txt"}, 3},
        {{"-o", "/proc/self/fd/3", "small.txt", "small.txt"}, 3},
        {{"-o", "/dev/stdout", "small.txt"}, 1},
        {{"-o", "/dev/fd/5", "small.txt"}, 5},
        {{"-o", "/dev/fd/3"}, 3},
        {{"--save-charset", "/dev/fd/5", "small.txt"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // An opened file takes the lowest free number, so with 3 closed small.txt may itself
        // become descriptor 3, and /dev/fd/3 would then name the input. That is why its contents
        // are checked below.
        const Outcome r = run(c.args, {}, -1, {}, [&] { ::close(c.closed); });
        EXPECT_EQ(r.status, 1);
        // Each case has the output's name as its second argument, so args[1] is what the message
        // must show.
        EXPECT_EQ(r.err, "vexlora-recode: " + c.args[1] + ": Bad file descriptor\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(path("small.txt")), "text");
    }
}

TEST_F(RecodeCli, ReportsAFileWhoseReaderWentAwayButEndsBySigpipeOnStandardOutput) {
    writeFile(path("big"), std::string(8 << 20, 'x'));
    const struct {
        std::vector<std::string> args;
        int descriptor; // where the recoder holds the pipe nobody reads
        // An exit status is at most 255, so 1000 + SIGPIPE, which is 1013 on Linux, can only mean
        // an end by that signal.
        int status;
        std::string err;
    } cases[] = {
        {{"-o", "/dev/fd/5", "big"}, 5, 1, "vexlora-recode: /dev/fd/5: Broken pipe\n"},
        {{"--save-charset", "/dev/fd/5", "-o", "/dev/null", "big"},
         5,
         1,
         "vexlora-recode: /dev/fd/5: Broken pipe\n"},
        {{"-o", "/dev/stdout", "big"}, 1, 1000 + SIGPIPE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ::close(pipeFds[0]);
        const int writeEnd = pipeFds[1];
        const Outcome r = run(
            c.args, {}, c.descriptor == 1 ? writeEnd : -1, [&] { ::close(writeEnd); },
            [&] {
                if (c.descriptor != 1 && ::dup2(writeEnd, c.descriptor) == c.descriptor)
                    ::fcntl(c.descriptor, F_SETFD, 0);
            });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(RecodeCli, ReportsAFifoWhoseReaderLeavesAfterALittle) {
    // Far more than the 64 KiB a FIFO holds by default on Linux, so the recoder is still writing
    // when the reader leaves after 100 bytes at most.
    writeFile(path("big"), std::string(8 << 20, 'x'));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Held open from the start, so that the recoder finds a reader; read once
    // the first bytes come, then left.
    const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const Outcome r = run({"-o", "fifo", "big"}, {}, -1, [&] {
        pollfd some{reader, POLLIN, 0};
        // The reader is non-blocking, so a read before the first bytes came would fail at once.
        // The limit of 30 seconds turns a recoder that writes nothing into a failure here.
        EXPECT_EQ(::poll(&some, 1, 30'000), 1) << "nothing came into the fifo";
        char bytes[100];
        EXPECT_GT(::read(reader, bytes, sizeof bytes), 0);
        ::close(reader);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexlora-recode: fifo: Broken pipe\n");
}

TEST_F(RecodeCli, RefusesToSaveATableACharsetFileWouldNotGiveBack) {
    const struct {
        std::vector<std::string> table;
        // The entry the message must name. In the fourth case 13 is set before 10 and yet 10 is
        // named, so the order of the options does not decide it.
        int code;
    } cases[] = {
        {{"--set", "65=a\nb"}, 65},
        {{"--set", "66=\r"}, 66},
        {{"--set", "200=a\r\n"}, 200},
        {{"--set", "13=\n", "--set", "10=\r"}, 10},
        {{"--set", "10=[10]"}, 10},
        {{"--substitute", "\x01\x02\n"}, 3}, // the third character is entry 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.table));
        writeFile(path("saved.charset"), "old");
        // A save before it, of a table that could be written, waits for the whole
        // command line and so is not written either.
        std::vector<std::string> args = {"--save-charset", "first.charset"};
        args.insert(args.end(), c.table.begin(), c.table.end());
        args.insert(args.end(), {"--save-charset", "saved.charset"});
        const Outcome r = run(args, "A");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vexlora-recode: saved.charset: cannot save entry " +
                             std::to_string(c.code) + ": a charset file would not give it back\n");
        EXPECT_EQ(readFile(path("saved.charset")), "old");
        EXPECT_FALSE(std::filesystem::exists(path("first.charset")));
    }
}

} // namespace
