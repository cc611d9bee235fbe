#include "core/files/file_io.hpp"
#include "core/files/file_io_internal.hpp"
#include "support/fifo_writer.hpp"
#include "support/sanitizers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vexlora;
using vexlora::test::kUnderAddressSanitizer;
using vexlora::test::openFifoForWriting;
namespace fs = std::filesystem;

namespace {

// Permission bits do not stop the superuser.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// What a file call returned, carried back from a child process.
struct Outcome {
    int status;
    int error;
};

constexpr uid_t kNobody = 65534;

// Runs call() as an ordinary user, whom permission bits stop: as it is when the
// suite does not run as root, otherwise in a child process that has become the
// "nobody" user with `groups` as its supplementary groups.
template <typename Call> Outcome asOrdinaryUser(Call call, const std::vector<gid_t>& groups = {}) {
    if (!runningAsRoot()) {
        const auto result = call();
        return {static_cast<int>(result.status), result.error};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 ||
            ::setuid(kNobody) != 0)
            ::_exit(255);
        const auto result = call();
        ::_exit(static_cast<int>(result.status) * 64 + (result.error & 63));
    }
    int wait = 0;
    EXPECT_EQ(::waitpid(child, &wait, 0), child);
    EXPECT_TRUE(WIFEXITED(wait));
    const int code = WEXITSTATUS(wait);
    EXPECT_NE(code, 255) << "could not become the nobody user";
    return {code / 64, code % 64};
}

// Whether asOrdinaryUser can run a call as an ordinary user: always when the
// suite is one, and as root where "nobody" may be become (not in every container).
bool canBecomeOrdinaryUser() {
    if (!runningAsRoot())
        return true;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
                    ? 0
                    : 1);
    int wait = 0;
    return ::waitpid(child, &wait, 0) == child && WIFEXITED(wait) && WEXITSTATUS(wait) == 0;
}

// An ordinary user who belongs to a second group besides their own: "nobody"
// with an extra group when the suite runs as root, else the user running it.
struct OrdinaryUser {
    uid_t user;
    gid_t secondGroup;
};

std::optional<OrdinaryUser> ordinaryUserWithASecondGroup() {
    if (runningAsRoot())
        return OrdinaryUser{kNobody, 4321};
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(
        static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    for (const gid_t group : groups)
        if (group != ::getegid())
            return OrdinaryUser{::geteuid(), group};
    return std::nullopt;
}

// Runs call() where permission bits apply, as the owner of the test folder and
// everything in it.
template <typename Call> Outcome withPermissionsApplying(const fs::path& folder, Call call) {
    if (runningAsRoot()) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
    }
    return asOrdinaryUser(call);
}

// Whether the folder's file system makes unnamed files, which a killed save
// cannot leave behind.
bool hasUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void createFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// A folder of its own per test, removed afterwards whatever the test did to it.
class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexlora-file-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    // The save's temporary files, wherever in the folder tree one was left.
    [[nodiscard]] std::vector<std::string> leftoverTemporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".vexlora-save-", 0) == 0)
                found.push_back(name);
        }
        return found;
    }

    fs::path dir_;
};

// Fault injection: the replaced system calls restore the real ones when the
// test ends, even on a failed assertion.
class InjectedCalls {
  public:
    InjectedCalls(file_io_internal::ReadCall read, file_io_internal::WriteCall write,
                  file_io_internal::OpenAtCall openAt = nullptr) {
        if (read != nullptr)
            file_io_internal::readCall = read;
        if (write != nullptr)
            file_io_internal::writeCall = write;
        if (openAt != nullptr)
            file_io_internal::openAtCall = openAt;
    }
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;
    ~InjectedCalls() {
        file_io_internal::readCall = ::read;
        file_io_internal::writeCall = ::write;
        file_io_internal::openAtCall = file_io_internal::realOpenAt;
    }
};

int callCount = 0;

ssize_t failWith(int error) {
    errno = error;
    return -1;
}

// Half of the first request goes out, then the disk is full.
ssize_t shortWriteThenDiskFull(int fd, const void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::write(fd, buffer, count / 2);
    return failWith(ENOSPC);
}
ssize_t diskFull(int, const void*, std::size_t) {
    return failWith(ENOSPC);
}
ssize_t ioError(int, const void*, std::size_t) {
    return failWith(EIO);
}
ssize_t writesNothing(int, const void*, std::size_t) {
    return 0;
}

// One byte per call, every other call interrupted by a signal.
ssize_t tricklingWrite(int fd, const void* buffer, std::size_t count) {
    if (callCount++ % 2 == 0)
        return failWith(EINTR);
    return ::write(fd, buffer, count > 0 ? 1 : 0);
}
ssize_t tricklingRead(int fd, void* buffer, std::size_t count) {
    if (callCount++ % 2 == 0)
        return failWith(EINTR);
    return ::read(fd, buffer, count > 0 ? 1 : 0);
}
ssize_t readIoError(int, void*, std::size_t) {
    return failWith(EIO);
}
ssize_t readIoErrorAfterAFirstPiece(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::read(fd, buffer, std::min<std::size_t>(count, 4));
    return failWith(EIO);
}

// The file changes after its size was taken and before the first byte is read.
fs::path changingFile;
ssize_t readAfterGrowing(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        std::ofstream(changingFile, std::ios::binary | std::ios::app) << std::string(5000, 'g');
    return ::read(fd, buffer, count);
}
ssize_t readAfterShrinking(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        fs::resize_file(changingFile, 3);
    return ::read(fd, buffer, count);
}

// The process dies in the middle of a save, as by kill -9.
ssize_t killedAfterAFirstWrite(int fd, const void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::write(fd, buffer, count / 2);
    ::raise(SIGKILL);
    return failWith(EINTR);
}

// A file system or a kernel without unnamed files, refusing O_TMPFILE as it would.
int unnamedFileError = 0;
int openAtWithoutUnnamedFiles(int folder, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = unnamedFileError;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

// A file read to its end with its pieces kept as its bytes, none after a failure.
FileRead readWhole(const std::string& path,
                   std::optional<std::chrono::milliseconds> patience = std::nullopt) {
    std::string bytes;
    FileRead read = readFileToEnd(
        path, [&bytes](std::string_view piece) { bytes.append(piece); }, patience);
    if (read.status == FileRead::Status::Ok)
        read.bytes = std::move(bytes);
    return read;
}

// The two ways of reading a whole file.
struct Reader {
    const char* name;
    FileRead (*read)(const std::string& path);
};
const Reader kReaders[] = {
    {"text file", [](const std::string& path) { return readTextFile(path); }},
    {"to the end", [](const std::string& path) { return readWhole(path); }},
};

void writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(n, 0) << std::strerror(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Bodies of the child processes of the limit tests: exit code 0 when the
// failure came out as the expected status.
int saveUnderFileSizeLimit(const fs::path& target) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const FileWrite result = writeFileReplacing(target.string(), std::string(4096, 'x'));
    return result.status == FileWrite::Status::WriteFailed && result.error == EFBIG ? 0 : 1;
}

int loadUnderMemoryLimit(const Reader& reader, const fs::path& file) {
    const rlimit limit{64 << 20, 64 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    const FileRead result = reader.read(file.string());
    return result.status == FileRead::Status::OutOfMemory && result.bytes.empty() ? 0 : 1;
}

// ---------------------------------------------------------------- writing

TEST_F(FileIoTest, ReplacesTheFileAndLeavesNoTemporary) {
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old contents, longer than the new ones");
    const FileWrite result = writeFileReplacing(target.string(), allBytes());
    EXPECT_EQ(result.status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), allBytes());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReplacedFileKeepsItsPermissions) {
    for (const mode_t mode : {0600, 0640, 0755, 0604, 0664}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "table.charset";
        createFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_EQ(writeFileReplacing(target.string(), "new").status, FileWrite::Status::Ok);
        EXPECT_EQ(modeOf(target) & 07777, mode);
        EXPECT_EQ(contentsOf(target), "new");
    }
}

TEST_F(FileIoTest, NewFileGetsTheUmaskLikeAnyNewFile) {
    for (const mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        const fs::path target = dir_ / ("new" + std::to_string(mask) + ".charset");
        const mode_t previous = ::umask(mask);
        const FileWrite result = writeFileReplacing(target.string(), "x");
        ::umask(previous);
        ASSERT_EQ(result.status, FileWrite::Status::Ok);
        EXPECT_EQ(modeOf(target) & 07777, 0666 & ~mask);
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsOwnerWhenThatIsAllowed) {
    if (!runningAsRoot())
        GTEST_SKIP() << "only the superuser can give a file to another owner";
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    ASSERT_EQ(writeFileReplacing(target.string(), "new").status, FileWrite::Status::Ok);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

TEST_F(FileIoTest, LinkIsWrittenThroughAndStaysALink) {
    const fs::path real = dir_ / "real.charset";
    const fs::path link = dir_ / "link.charset";
    createFile(real, "old");
    fs::create_symlink("real.charset", link);
    ASSERT_EQ(writeFileReplacing(link.string(), "new").status, FileWrite::Status::Ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(real), "new");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, ChainOfRelativeLinksAcrossFoldersReachesTheFile) {
    // a/first -> ../b/second -> ../c/real.charset: each relative target counts
    // from the folder of its own link, not from the first one's.
    for (const char* folder : {"a", "b", "c"})
        fs::create_directory(dir_ / folder);
    const fs::path real = dir_ / "c" / "real.charset";
    createFile(real, "old");
    fs::create_symlink("../c/real.charset", dir_ / "b" / "second");
    fs::create_symlink("../b/second", dir_ / "a" / "first");
    ASSERT_EQ(writeFileReplacing((dir_ / "a" / "first").string(), "new").status,
              FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(real), "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "a" / "first"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "b" / "second"));
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, DanglingLinkCreatesTheFileItNames) {
    const fs::path link = dir_ / "link.charset";
    fs::create_symlink("missing.charset", link);
    ASSERT_EQ(writeFileReplacing(link.string(), "new").status, FileWrite::Status::Ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(dir_ / "missing.charset"), "new");
}

TEST_F(FileIoTest, LinksThatLeadNowhereAreCannotCreateAndStayLinks) {
    struct Case {
        const char* name;
        const char* linkTarget;
        int error;
    };
    const Case cases[] = {
        {"into-missing-folder", "no/such/folder/x.charset", ENOENT},
        {"loop", "loop", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir_ / c.name;
        fs::create_symlink(c.linkTarget, link);
        const FileWrite result = writeFileReplacing(link.string(), "new");
        EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
    }
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, DirectoryAsTheNameIsCannotCreateAndLeavesItAlone) {
    const fs::path folder = dir_ / "folder.charset";
    fs::create_directory(folder);
    createFile(folder / "inside", "kept");
    const FileWrite result = writeFileReplacing(folder.string(), "new");
    EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(contentsOf(folder / "inside"), "kept");
}

TEST_F(FileIoTest, FolderWhereNothingCanBeCreatedIsCannotCreate) {
    // Even the superuser cannot create files in these.
    createFile(dir_ / "plain-file", "a file, not a folder");
    for (const std::string& path :
         {std::string("/proc/self/table.charset"), std::string("/no-such-folder/table.charset"),
          (dir_ / "plain-file" / "table.charset").string()}) {
        SCOPED_TRACE(path);
        const FileWrite result = writeFileReplacing(path, "new");
        EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
        EXPECT_NE(result.error, 0);
    }
    EXPECT_EQ(contentsOf(dir_ / "plain-file"), "a file, not a folder");
}

TEST_F(FileIoTest, NewFileInAReadOnlyFolderIsCannotCreate) {
    const fs::path target = dir_ / "table.charset";
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome result =
        withPermissionsApplying(dir_, [&] { return writeFileReplacing(target.string(), "new"); });
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(result.status, static_cast<int>(FileWrite::Status::CannotCreate));
    EXPECT_EQ(result.error, EACCES);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileIoTest, FileWithoutWritePermissionIsCannotCreateAndKept) {
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const Outcome result =
        withPermissionsApplying(dir_, [&] { return writeFileReplacing(target.string(), "new"); });
    EXPECT_EQ(result.status, static_cast<int>(FileWrite::Status::CannotCreate));
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, WriteFailureKeepsTheOldFileAndRemovesTheTemporary) {
    struct Case {
        const char* name;
        file_io_internal::WriteCall write;
        int error;
    };
    const Case cases[] = {
        {"short write, then disk full", shortWriteThenDiskFull, ENOSPC},
        {"disk full at once", diskFull, ENOSPC},
        {"input/output error", ioError, EIO},
        {"write that makes no progress", writesNothing, ENOSPC},
    };
    const fs::path target = dir_ / "table.charset";
    createFile(target, "the user's old table");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callCount = 0;
        const InjectedCalls injected(nullptr, c.write);
        const FileWrite result = writeFileReplacing(target.string(), allBytes());
        EXPECT_EQ(result.status, FileWrite::Status::WriteFailed);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(contentsOf(target), "the user's old table");
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST_F(FileIoTest, ShortAndInterruptedWritesStillWriteEverything) {
    const fs::path target = dir_ / "table.charset";
    callCount = 0;
    const InjectedCalls injected(nullptr, tricklingWrite);
    ASSERT_EQ(writeFileReplacing(target.string(), allBytes()).status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), allBytes());
}

TEST_F(FileIoTest, FileSizeLimitIsWriteFailedAndKeepsTheOldFile) {
    // A real write failure that holds for the superuser too: past RLIMIT_FSIZE
    // a write fails with EFBIG (SIGXFSZ ignored), as a full disk would fail it.
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    EXPECT_EXIT(std::_Exit(saveUnderFileSizeLimit(target)), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, FullDeviceIsWriteFailed) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const FileWrite result = writeFileReplacing("/dev/full", "x");
    EXPECT_EQ(result.status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(FileIoTest, DeviceIsWrittenInPlaceNotReplaced) {
    const FileWrite result = writeFileReplacing("/dev/null", "x");
    EXPECT_EQ(result.status, FileWrite::Status::Ok);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileIoTest, FifoWithoutReaderIsCannotCreateInsteadOfAWait) {
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FileWrite result = writeFileReplacing(fifo.string(), "x");
    EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
    EXPECT_EQ(result.error, ENXIO);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// ---------------------------------------------------------------- replacing in pieces

TEST_F(FileIoTest, PiecesReplaceTheFileOnlyAtTheCommit) {
    const fs::path target = dir_ / "out.txt";
    createFile(target, "old");
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    for (const std::string_view piece : {"first ", "", "second ", "third"})
        ASSERT_EQ(replacement.append(piece).status, FileWrite::Status::Ok);
    // Meanwhile the old file is all there is to see.
    EXPECT_EQ(contentsOf(target), "old");
    if (hasUnnamedFiles(dir_)) {
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
    ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), "first second third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, AbandonedReplacementLeavesEverythingAsItWas) {
    const fs::path old = dir_ / "old.txt";
    const fs::path fresh = dir_ / "new.txt";
    createFile(old, "old");
    {
        FileReplacement replacingOld;
        FileReplacement creatingNew;
        ASSERT_EQ(replacingOld.begin(old.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(creatingNew.begin(fresh.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(replacingOld.append(allBytes()).status, FileWrite::Status::Ok);
        ASSERT_EQ(creatingNew.append(allBytes()).status, FileWrite::Status::Ok);
    }
    EXPECT_EQ(contentsOf(old), "old");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, BeginningAgainAbandonsTheFirstReplacement) {
    const fs::path first = dir_ / "first.txt";
    const fs::path second = dir_ / "second.txt";
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(first.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("meant for the first").status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.begin(second.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("second").status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(contentsOf(second), "second");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, MovedReplacementCarriesOnAndTheMovedFromOneDoesNothing) {
    const fs::path target = dir_ / "out.txt";
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("one ").status, FileWrite::Status::Ok);
    FileReplacement moved(std::move(replacement));
    ASSERT_EQ(moved.append("two").status, FileWrite::Status::Ok);
    FileReplacement assigned;
    assigned = std::move(moved);
    ASSERT_EQ(assigned.commit().status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), "one two");
    EXPECT_EQ(moved.commit().status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(replacement.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(contentsOf(target), "one two");
}

TEST_F(FileIoTest, FailedPieceFailsTheRestAndKeepsTheOldFile) {
    const fs::path target = dir_ / "out.txt";
    createFile(target, "old");
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("fits").status, FileWrite::Status::Ok);
    {
        const InjectedCalls injected(nullptr, ioError);
        const FileWrite failed = replacement.append("does not fit");
        EXPECT_EQ(failed.status, FileWrite::Status::WriteFailed);
        EXPECT_EQ(failed.error, EIO);
    }
    // The disk has room again, but the file would miss a piece.
    const FileWrite again = replacement.append("fits again");
    EXPECT_EQ(again.status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(again.error, EIO);
    const FileWrite committed = replacement.commit();
    EXPECT_EQ(committed.status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(committed.error, EIO);
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReplacementThatNeverBeganWritesNothing) {
    FileReplacement never;
    EXPECT_EQ(never.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(never.commit().status, FileWrite::Status::WriteFailed);
    FileReplacement failed;
    EXPECT_EQ(failed.begin((dir_ / "no-folder" / "x").string()).status,
              FileWrite::Status::CannotCreate);
    EXPECT_EQ(failed.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(failed.commit().status, FileWrite::Status::WriteFailed);
    EXPECT_TRUE(fs::is_empty(dir_));
}

// ---------------------------------------------------------------- temporary files

TEST_F(FileIoTest, KilledSaveLeavesNoTemporaryBehind) {
    if (!hasUnnamedFiles(dir_))
        GTEST_SKIP() << "this file system makes no unnamed files";
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    const pid_t child = ::fork();
    if (child == 0) {
        callCount = 0;
        file_io_internal::writeCall = killedAfterAFirstWrite;
        [[maybe_unused]] const FileWrite never =
            writeFileReplacing(target.string(), std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL);
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, WithoutUnnamedFilesANamedTemporaryServes) {
    // How a file system (EOPNOTSUPP) or an older kernel (EISDIR, EINVAL) refuses O_TMPFILE.
    for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
        SCOPED_TRACE(error);
        unnamedFileError = error;
        const InjectedCalls injected(nullptr, nullptr, openAtWithoutUnnamedFiles);
        const fs::path target = dir_ / "table.charset";
        createFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(replacement.append(allBytes()).status, FileWrite::Status::Ok);
        EXPECT_EQ(leftoverTemporaries().size(), 1u);
        ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
        EXPECT_EQ(contentsOf(target), allBytes());
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_TRUE(leftoverTemporaries().empty());

        {
            FileReplacement abandoned;
            ASSERT_EQ(abandoned.begin(target.string()).status, FileWrite::Status::Ok);
            ASSERT_EQ(abandoned.append("abandoned").status, FileWrite::Status::Ok);
        }
        EXPECT_TRUE(leftoverTemporaries().empty());

        callCount = 0;
        const InjectedCalls diskFills(nullptr, shortWriteThenDiskFull, openAtWithoutUnnamedFiles);
        EXPECT_EQ(writeFileReplacing(target.string(), allBytes() + allBytes()).status,
                  FileWrite::Status::WriteFailed);
        EXPECT_EQ(contentsOf(target), allBytes());
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

// ---------------------------------------------------------------- permissions and owners

TEST_F(FileIoTest, WritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
    const fs::path target = dir_ / "table.charset";
    createFile(target, "the old contents, longer than the new");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    // Readable and searchable, as a folder of another user is, but not writable.
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const Outcome whole =
        asOrdinaryUser([&] { return writeFileReplacing(target.string(), "new"); });
    EXPECT_EQ(whole.status, static_cast<int>(FileWrite::Status::Ok)) << whole.error;
    EXPECT_EQ(contentsOf(target), "new");

    const Outcome pieces = asOrdinaryUser([&] {
        FileReplacement replacement;
        FileWrite result = replacement.begin(target.string());
        for (const std::string_view piece : {"in ", "pieces"})
            if (result.status == FileWrite::Status::Ok)
                result = replacement.append(piece);
        return result.status == FileWrite::Status::Ok ? replacement.commit() : result;
    });
    EXPECT_EQ(pieces.status, static_cast<int>(FileWrite::Status::Ok)) << pieces.error;
    EXPECT_EQ(contentsOf(target), "in pieces");
    EXPECT_EQ(modeOf(target) & 07777, 0666u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FileWrittenInPlaceByItsOwnerKeepsItsSetIdBits) {
    if (!canBecomeOrdinaryUser())
        GTEST_SKIP() << "cannot become an ordinary user, whose writes clear the bits";
    // The kernel clears the bits when an ordinary user truncates or writes the
    // file, as the superuser's writes do not; so they are set again afterwards.
    for (const mode_t mode : {04751, 06755, 02775, 04700}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "program";
        createFile(target, "the old program, longer than the new");
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // A folder where the owner of the file may create nothing: written in place.
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        const Outcome result =
            asOrdinaryUser([&] { return writeFileReplacing(target.string(), "new"); });
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        EXPECT_EQ(contentsOf(target), "new");
        EXPECT_EQ(modeOf(target) & 07777, mode);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsSetIdBitsAndGroup) {
    const auto who = ordinaryUserWithASecondGroup();
    if (!who)
        GTEST_SKIP() << "the user belongs to no second group";
    // Writing to a file clears these bits, so they must be set after the data.
    for (const mode_t mode : {04751, 02771, 06755, 02664}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "program";
        createFile(target, "old");
        ASSERT_EQ(::chown(dir_.c_str(), who->user, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(target.c_str(), who->user, who->secondGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const Outcome result = asOrdinaryUser(
            [&] { return writeFileReplacing(target.string(), "new"); }, {who->secondGroup});
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        EXPECT_EQ(contentsOf(target), "new");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(info.st_uid, who->user);
        EXPECT_EQ(info.st_gid, who->secondGroup);
    }
}

TEST_F(FileIoTest, FileOfAnotherOwnerKeepsItsGroupButNoSetUserIdBit) {
    if (!runningAsRoot())
        GTEST_SKIP() << "only the superuser can make a file of another owner";
    const OrdinaryUser who = *ordinaryUserWithASecondGroup();
    struct Case {
        mode_t before;
        mode_t after;
    };
    // The user may not give the file back to its owner, so a set-user-ID bit
    // would make a program that runs as someone its owner never chose.
    const Case cases[] = {{0664, 0664}, {06775, 02775}, {04775, 0775}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const fs::path target = dir_ / "shared";
        createFile(target, "old");
        ASSERT_EQ(::chown(dir_.c_str(), who.user, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(target.c_str(), 0, who.secondGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const Outcome result = asOrdinaryUser(
            [&] { return writeFileReplacing(target.string(), "new"); }, {who.secondGroup});
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
        EXPECT_EQ(info.st_uid, who.user);
        EXPECT_EQ(info.st_gid, who.secondGroup);
    }
}

// ---------------------------------------------------------------- names

TEST_F(FileIoTest, NameTooLongIsCannotCreateAndMakesNothing) {
    const std::string longName(300, 'n');
    for (const fs::path& path : {dir_ / longName, dir_ / longName / "table.charset"}) {
        SCOPED_TRACE(path.string().size());
        const FileWrite whole = writeFileReplacing(path.string(), "new");
        EXPECT_EQ(whole.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(whole.error, ENAMETOOLONG);
        FileReplacement pieces;
        const FileWrite begun = pieces.begin(path.string());
        EXPECT_EQ(begun.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(begun.error, ENAMETOOLONG);
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

// ---------------------------------------------------------------- reading

TEST_F(FileIoTest, ReadsEveryByteOfAFile) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, allBytes() + allBytes());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const FileRead result = reader.read(file.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, allBytes() + allBytes());
    }
}

TEST_F(FileIoTest, ATextFileIsReadWithTheRoomAskedForPastItsEnd) {
    const std::string bytes(5000, 'q');
    createFile(dir_ / "room.txt", bytes);
    const FileRead result =
        readTextFile((dir_ / "room.txt").string(), [](std::size_t size) { return size / 2; });
    EXPECT_EQ(result.status, FileRead::Status::Ok);
    EXPECT_EQ(result.bytes, bytes);
    EXPECT_GE(result.bytes.capacity(), 7500u);
}

TEST_F(FileIoTest, TextFilesOfNoSizeReadAsEmptyWithoutBeingRead) {
    // A FIFO with no writer and the endless devices would hang a reader.
    const fs::path fifo = dir_ / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    createFile(dir_ / "empty.txt", "");
    for (const std::string& path : {fifo.string(), (dir_ / "empty.txt").string(),
                                    std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const FileRead result = readTextFile(path);
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST_F(FileIoTest, NamesThatDoNotOpenAreCannotOpen) {
    fs::create_directory(dir_ / "folder.txt");
    fs::create_symlink("missing.txt", dir_ / "dangling.txt");
    struct Case {
        fs::path path;
        int error;
    };
    const Case cases[] = {
        {dir_ / "missing.txt", ENOENT},
        {dir_ / "folder.txt", EISDIR},
        {dir_ / "dangling.txt", ENOENT},
        {dir_ / "missing.txt" / "below", ENOENT},
    };
    for (const Reader& reader : kReaders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.path.string());
            const FileRead result = reader.read(c.path.string());
            EXPECT_EQ(result.status, FileRead::Status::CannotOpen);
            EXPECT_EQ(result.error, c.error);
            EXPECT_TRUE(result.bytes.empty());
        }
    }
}

TEST_F(FileIoTest, FileWithoutReadPermissionIsCannotOpen) {
    const fs::path file = dir_ / "secret.txt";
    createFile(file, "secret");
    fs::permissions(file, fs::perms::owner_write);
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const Outcome result =
            withPermissionsApplying(dir_, [&] { return reader.read(file.string()); });
        EXPECT_EQ(result.status, static_cast<int>(FileRead::Status::CannotOpen));
        EXPECT_EQ(result.error, EACCES);
    }
}

TEST_F(FileIoTest, FileChangingWhileItIsReadGivesOnlyBytesActuallyRead) {
    struct Case {
        const char* name;
        Reader reader;
        file_io_internal::ReadCall read;
        std::string expected;
    };
    // A text file is read as far as the size taken at opening; a file read to
    // its end follows its growth.
    const Case cases[] = {
        {"grows", kReaders[0], readAfterGrowing, "0123456789"},
        {"shrinks", kReaders[0], readAfterShrinking, "012"},
        {"grows", kReaders[1], readAfterGrowing, "0123456789" + std::string(5000, 'g')},
        {"shrinks", kReaders[1], readAfterShrinking, "012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader.name) + " " + c.name);
        changingFile = dir_ / (std::string(c.name) + ".txt");
        createFile(changingFile, "0123456789");
        callCount = 0;
        const InjectedCalls injected(c.read, nullptr);
        const FileRead result = c.reader.read(changingFile.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, c.expected);
        EXPECT_GT(callCount, 0);
    }
}

TEST_F(FileIoTest, ShortAndInterruptedReadsStillReadEverything) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, allBytes());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        callCount = 0;
        const InjectedCalls injected(tricklingRead, nullptr);
        const FileRead result = reader.read(file.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, allBytes());
    }
}

TEST_F(FileIoTest, ReadErrorIsReadFailedWithNoBytes) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, "some text");
    struct Case {
        const char* name;
        file_io_internal::ReadCall read;
    };
    const Case cases[] = {{"at once", readIoError}, {"midway", readIoErrorAfterAFirstPiece}};
    for (const Reader& reader : kReaders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.name);
            callCount = 0;
            const InjectedCalls injected(c.read, nullptr);
            const FileRead result = reader.read(file.string());
            EXPECT_EQ(result.status, FileRead::Status::ReadFailed);
            EXPECT_EQ(result.error, EIO);
            EXPECT_TRUE(result.bytes.empty());
        }
    }
}

TEST_F(FileIoTest, FileTooLargeForMemoryIsOutOfMemory) {
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's allocator aborts instead of throwing";
    // A sparse 1 GiB file read in a child limited to 64 MiB of address space.
    const fs::path file = dir_ / "huge.txt";
    createFile(file, "");
    fs::resize_file(file, std::uintmax_t{1} << 30);
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        EXPECT_EXIT(std::_Exit(loadUnderMemoryLimit(reader, file)), ::testing::ExitedWithCode(0),
                    "");
    }
}

// ---------------------------------------------------------------- reading to the end

TEST_F(FileIoTest, SourcesThatDoNotTellTheirSizeAreReadToTheirEnd) {
    // A pipe, longer than one read and written while it is read.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string long_ = allBytes() + std::string(1 << 20, 'p') + allBytes();
    std::thread writer([&] {
        writeWhole(pipeFds[1], long_);
        ::close(pipeFds[1]);
    });
    const FileRead piped = readWhole("/proc/self/fd/" + std::to_string(pipeFds[0]));
    writer.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(piped.status, FileRead::Status::Ok);
    EXPECT_TRUE(piped.bytes == long_) << piped.bytes.size() << " bytes";

    // A FIFO whose writer comes after the reader opened it.
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread fifoWriter([&] {
        const int fd = openFifoForWriting(fifo.string());
        ASSERT_GE(fd, 0) << "no reader on the fifo";
        writeWhole(fd, "065=Z\r\n");
        ::close(fd);
    });
    const FileRead fromFifo = readWhole(fifo.string());
    fifoWriter.join();
    EXPECT_EQ(fromFifo.status, FileRead::Status::Ok);
    EXPECT_EQ(fromFifo.bytes, "065=Z\r\n");

    // A /proc file tells size 0.
    const FileRead proc = readWhole("/proc/self/status");
    EXPECT_EQ(proc.status, FileRead::Status::Ok);
    EXPECT_EQ(proc.bytes.rfind("Name:", 0), 0u) << proc.bytes;

    const FileRead null = readWhole("/dev/null");
    EXPECT_EQ(null.status, FileRead::Status::Ok);
    EXPECT_TRUE(null.bytes.empty());
}

TEST_F(FileIoTest, PipesAndDevicesAreReadNoLongerThanThePatience) {
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto patience = std::chrono::milliseconds(200);
    std::size_t taken = 0;
    const PieceHandler count = [&taken](std::string_view piece) { taken += piece.size(); };
    // Nobody ever opens it for writing.
    const FileRead nobody = readFileToEnd(fifo.string(), count, patience);
    EXPECT_EQ(nobody.status, FileRead::Status::ReadFailed);
    EXPECT_EQ(nobody.error, ETIMEDOUT);
    EXPECT_EQ(taken, 0u);

    // A writer that gave a little and keeps the FIFO open without a word. This
    // process holds a reader of its own, so that the writer opens at once and
    // its bytes wait in the FIFO for the reader under test, whenever it comes.
    const int keeper = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keeper, 0) << std::strerror(errno);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    writeWhole(writer, "065=Z\r\n");
    std::string given;
    const FileRead stalled = readFileToEnd(
        fifo.string(), [&given](std::string_view piece) { given.append(piece); }, patience);
    ::close(writer);
    ::close(keeper);
    EXPECT_EQ(stalled.status, FileRead::Status::ReadFailed);
    EXPECT_EQ(stalled.error, ETIMEDOUT);
    // Handed over as it came, before the wait for more.
    EXPECT_EQ(given, "065=Z\r\n");

    // A device that never ends, slow enough not to reach the bound meanwhile.
    const FileRead endless = readFileToEnd("/dev/urandom", count, patience);
    EXPECT_EQ(endless.status, FileRead::Status::ReadFailed);
    EXPECT_EQ(endless.error, ETIMEDOUT);
    EXPECT_GT(taken, 0u);
}

TEST_F(FileIoTest, EndlessDeviceIsOutOfMemoryPastTheBound) {
    std::size_t taken = 0;
    const FileRead result =
        readFileToEnd("/dev/zero", [&taken](std::string_view piece) { taken += piece.size(); });
    EXPECT_EQ(result.status, FileRead::Status::OutOfMemory);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_LE(taken, kMostBytesBeyondSize);
    EXPECT_GT(taken, kMostBytesBeyondSize / 2);
}

} // namespace
