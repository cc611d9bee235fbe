#pragma once
// What the tests of reading and writing files share: a folder per test, ordinary
// users, fault injection in the file system calls.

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

namespace vexlora::test {

namespace fs = std::filesystem;

// Permission bits do not stop the superuser.
inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

// What a file call returned, carried back from a child process.
struct Outcome {
    int status;
    int error;
};

inline constexpr uid_t kNobody = 65534;

// Runs call() as an ordinary user, whom permission bits stop: as it is when the
// suite does not run as root, otherwise in a child process that has become the
// "nobody" user with `groups` as its supplementary groups.
template <typename Call>
inline Outcome asOrdinaryUser(Call call, const std::vector<gid_t>& groups = {}) {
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
inline bool canBecomeOrdinaryUser() {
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

inline std::optional<OrdinaryUser> ordinaryUserWithASecondGroup() {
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
template <typename Call> inline Outcome withPermissionsApplying(const fs::path& folder, Call call) {
    if (runningAsRoot()) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
    }
    return asOrdinaryUser(call);
}

// Whether the folder's file system makes unnamed files, which a killed save
// cannot leave behind.
inline bool hasUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

inline std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void createFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

inline std::string allBytes() {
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

inline int callCount = 0;

inline ssize_t failWith(int error) {
    errno = error;
    return -1;
}

// Half of the first request goes out, then the disk is full.
inline ssize_t shortWriteThenDiskFull(int fd, const void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::write(fd, buffer, count / 2);
    return failWith(ENOSPC);
}
inline ssize_t diskFull(int, const void*, std::size_t) {
    return failWith(ENOSPC);
}
inline ssize_t ioError(int, const void*, std::size_t) {
    return failWith(EIO);
}
inline ssize_t writesNothing(int, const void*, std::size_t) {
    return 0;
}

// One byte per call, every other call interrupted by a signal.
inline ssize_t tricklingWrite(int fd, const void* buffer, std::size_t count) {
    if (callCount++ % 2 == 0)
        return failWith(EINTR);
    return ::write(fd, buffer, count > 0 ? 1 : 0);
}
inline ssize_t tricklingRead(int fd, void* buffer, std::size_t count) {
    if (callCount++ % 2 == 0)
        return failWith(EINTR);
    return ::read(fd, buffer, count > 0 ? 1 : 0);
}
inline ssize_t readIoError(int, void*, std::size_t) {
    return failWith(EIO);
}
inline ssize_t readIoErrorAfterAFirstPiece(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::read(fd, buffer, std::min<std::size_t>(count, 4));
    return failWith(EIO);
}

// The file changes after its size was taken and before the first byte is read.
inline fs::path changingFile;
inline ssize_t readAfterGrowing(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        std::ofstream(changingFile, std::ios::binary | std::ios::app) << std::string(5000, 'g');
    return ::read(fd, buffer, count);
}
inline ssize_t readAfterShrinking(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        fs::resize_file(changingFile, 3);
    return ::read(fd, buffer, count);
}

// The process dies in the middle of a save, as by kill -9.
inline ssize_t killedAfterAFirstWrite(int fd, const void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::write(fd, buffer, count / 2);
    ::raise(SIGKILL);
    return failWith(EINTR);
}

// A file system or a kernel without unnamed files, refusing O_TMPFILE as it would.
inline int unnamedFileError = 0;
inline int openAtWithoutUnnamedFiles(int folder, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = unnamedFileError;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

// A file read to its end with its pieces kept as its bytes, none after a failure.
inline FileRead readWhole(const std::string& path,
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
inline const Reader kReaders[] = {
    {"text file", [](const std::string& path) { return readTextFile(path); }},
    {"to the end", [](const std::string& path) { return readWhole(path); }},
};

inline void writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(n, 0) << std::strerror(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Bodies of the child processes of the limit tests: exit code 0 when the
// failure came out as the expected status.
inline int saveUnderFileSizeLimit(const fs::path& target) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const FileWrite result = writeFileReplacing(target.string(), std::string(4096, 'x'));
    return result.status == FileWrite::Status::WriteFailed && result.error == EFBIG ? 0 : 1;
}

inline int loadUnderMemoryLimit(const Reader& reader, const fs::path& file) {
    const rlimit limit{64 << 20, 64 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    const FileRead result = reader.read(file.string());
    return result.status == FileRead::Status::OutOfMemory && result.bytes.empty() ? 0 : 1;
}

} // namespace vexlora::test
