// Charset files read from their paths: whatever the source gives, a read costs
// no more than the table it describes.

#include "core/files/charset_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexlora;

namespace {

// The most memory the process has held, in bytes.
long peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

constexpr long kFewMegabytes = 64L << 20;

enum ChildExit { kAsExpected = 0, kOtherOutcome = 1, kTooMuchMemory = 2 };

// Reads the charset at `path` in a child process, whose peak of memory is then
// the read's own, and tells whether the read ended as `expected` and with the
// table `check` accepts. `whileReading` runs in this process meanwhile; the
// child does not keep `writer`, the descriptor it feeds the read through.
template <typename Check, typename Feed>
int readInAChild(const std::string& path, FileRead::Status expected, Check check, Feed whileReading,
                 int writer = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (writer >= 0)
            ::close(writer);
        const long before = peakResidentBytes();
        CharsetReader reader;
        const FileRead read = readCharsetFile(path, reader);
        const long grown = peakResidentBytes() - before;
        SubstitutionTable table = identityTable();
        reader.applyTo(table);
        if (read.status != expected || !check(read, table))
            ::_exit(kOtherOutcome);
        ::_exit(grown > kFewMegabytes ? kTooMuchMemory : kAsExpected);
    }
    whileReading();
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
}

TEST(CharsetFile, EndlessDeviceIsReadUpToTheBoundInLittleMemory) {
    const int outcome = readInAChild(
        "/dev/zero", FileRead::Status::OutOfMemory,
        [](const FileRead& read, const SubstitutionTable&) { return read.error == EFBIG; }, [] {});
    EXPECT_NE(outcome, kOtherOutcome) << "not refused as too large";
    EXPECT_NE(outcome, kTooMuchMemory) << "more than a few megabytes held";
}

TEST(CharsetFile, LongPipeOfRepeatedLinesKeepsOnlyTheLastOfEach) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int outcome = readInAChild(
        "/proc/self/fd/" + std::to_string(pipeFds[0]), FileRead::Status::Ok,
        [](const FileRead&, const SubstitutionTable& table) {
            return table.entries[65] == "a" && table.entries[66] == "bbb" &&
                   table.entries[67] == "c" && table.entries[68] == "D";
        },
        [&] {
            // 100 MB of lines for two codes, then one for a third.
            ::close(pipeFds[0]);
            std::string block;
            for (int i = 0; i < 10000; ++i)
                block += i % 2 == 0 ? "065=a\r\n" : "066=bbb\n";
            for (std::size_t sent = 0; sent < (std::size_t{100} << 20); sent += block.size())
                ASSERT_EQ(::write(pipeFds[1], block.data(), block.size()),
                          static_cast<ssize_t>(block.size()));
            ASSERT_EQ(::write(pipeFds[1], "067=c", 5), 5);
            ::close(pipeFds[1]);
        },
        pipeFds[1]);
    EXPECT_NE(outcome, kOtherOutcome) << "not read as the lines say";
    EXPECT_NE(outcome, kTooMuchMemory) << "more than a few megabytes held";
}

} // namespace
