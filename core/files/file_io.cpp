#include "core/files/file_io.hpp"

#include "core/files/file_io_internal.hpp"
#include "core/memory/room.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vexlora {

namespace file_io_internal {
int realOpenAt(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}

ReadCall readCall = ::read;
WriteCall writeCall = ::write;
OpenAtCall openAtCall = realOpenAt;
} // namespace file_io_internal

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;
// What a read of unknown length starts with.
constexpr std::size_t kFirstPiece = std::size_t{64} << 10;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = file_io_internal::writeCall(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Follows symbolic links to the path that is finally written, relative
// targets taken from the folder of the link. A loop or a target too long to
// read fails with `error` set, so that the link itself is never replaced.
bool resolveLinks(std::string& path, int& error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0)
            return true; // not a link; whether it exists is for the caller to find out
        if (n == static_cast<ssize_t>(sizeof target)) {
            error = ENAMETOOLONG;
            return false;
        }
        std::string next(target, static_cast<std::size_t>(n));
        if (!next.empty() && next.front() != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    error = ELOOP;
    return false;
}

// The folder part of a path and the name in it.
std::pair<std::string, std::string> splitFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Names a temporary file in a folder with a short fixed stem: a name built from
// a long target name could exceed the limit.
std::string temporaryName() {
    static unsigned counter = 0;
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    return ".vexlora-save-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(tick % 1000000);
}

// Files are created with mode 0666 so that the umask and any default ACL of the
// folder apply as to any new file, without changing the process's umask.
constexpr mode_t kNewFileMode = 0666;

// A new named file in the folder, created exclusively. Returns the descriptor,
// or -1 with errno set.
int createNamedTemporary(int folder, std::string& name) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = temporaryName();
        const int fd = file_io_internal::openAtCall(
            folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A file in the folder that has no name until it is linked in, so that nothing
// is left if the process dies first. The link goes through /proc, which must be
// there. Returns the descriptor, or -1 with errno set.
int createUnnamedTemporary(int folder) {
    const int fd =
        file_io_internal::openAtCall(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 && ::access(procPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}

// How a kernel or a file system without unnamed files refuses one.
bool lacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The replacing file takes over the old one's owner and group as far as the user
// may: only a privileged user gives a file away, but any user may give it a group
// they belong to. Then the mode, last, since a change of owner clears the set-ID
// bits; and a set-ID bit only where its owner or group was kept, so that no
// program comes to run as someone its owner never chose.
bool restoreAttributes(int fd, uid_t owner, gid_t group, mode_t mode) {
    if (::fchown(fd, owner, group) != 0) {
        if (errno != EPERM)
            return false;
        if (::fchown(fd, static_cast<uid_t>(-1), group) != 0 && errno != EPERM)
            return false;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    mode &= 07777;
    if (now.st_uid != owner)
        mode &= static_cast<mode_t>(~S_ISUID);
    if (now.st_gid != group)
        mode &= static_cast<mode_t>(~S_ISGID);
    return ::fchmod(fd, mode) == 0;
}

// Opens path for reading without waiting for the writer of a FIFO, and leaves
// the descriptor so; a directory does not open. Returns -1 with `error` set.
int openWithoutWaiting(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Waits until fd has bytes to give or has reached its end, until the deadline
// at most. False with `error` set when it passed or the wait failed.
bool waitForBytes(int fd, const Deadline& deadline, int& error) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error = ETIMEDOUT;
                return false;
            }
            timeout =
                static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR) {
            error = errno;
            return false;
        }
    }
}

} // namespace

int openForReading(const std::string& path, int& error) {
    const int fd = openWithoutWaiting(path, error);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileRead readTextFile(const std::string& path, std::size_t (*room)(std::size_t size)) {
    FileRead result;
    Descriptor fd(openForReading(path, result.error));
    if (fd.get() < 0) {
        result.status = FileRead::Status::CannotOpen;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return result;
    // At most the size taken: a file that grows meanwhile is not followed
    // (a log being written could never end), one that shrinks gives what is left.
    try {
        const auto size = static_cast<std::size_t>(info.st_size);
        result.bytes.reserve(size + (room != nullptr ? room(size) : 0));
        mapAhead(result.bytes.data(), size);
        result.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    } catch (const std::length_error&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    }
    std::size_t filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t n = file_io_internal::readCall(fd.get(), result.bytes.data() + filled,
                                                     result.bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {FileRead::Status::ReadFailed, {}, errno};
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    result.bytes.resize(filled);
    return result;
}

FileRead readFileToEnd(const std::string& path, std::optional<std::chrono::milliseconds> patience) {
    Deadline deadline;
    if (patience)
        deadline = std::chrono::steady_clock::now() + *patience;
    FileRead result;
    Descriptor fd(openWithoutWaiting(path, result.error));
    if (fd.get() < 0) {
        result.status = FileRead::Status::CannotOpen;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {FileRead::Status::ReadFailed, {}, errno};
    // Only a pipe, a FIFO or a device can keep a reader waiting.
    const bool mayWait = !S_ISREG(info.st_mode);
    const std::size_t size =
        !mayWait && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    const std::size_t most = size + kMostBytesBeyondSize;
    std::string& bytes = result.bytes;
    std::size_t filled = 0;
    try {
        // A file of known size takes that much memory and one byte more, where the
        // read that finds its end goes; anything else grows as it arrives.
        bytes.resize(size > 0 ? size + 1 : kFirstPiece);
        for (;;) {
            if (filled == bytes.size())
                bytes.resize(std::min(2 * bytes.size(), most + 1));
            if (mayWait && !waitForBytes(fd.get(), deadline, result.error))
                return {FileRead::Status::ReadFailed, {}, result.error};
            const ssize_t n =
                file_io_internal::readCall(fd.get(), bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return {FileRead::Status::ReadFailed, {}, errno};
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
            if (filled > most)
                return {FileRead::Status::OutOfMemory, {}, EFBIG};
        }
    } catch (const std::bad_alloc&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    } catch (const std::length_error&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    }
    bytes.resize(filled);
    return result;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept {
    *this = std::move(other);
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        abandon();
        kind_ = std::exchange(other.kind_, Kind::None);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        temporary_ = std::move(other.temporary_);
        replacesFile_ = other.replacesFile_;
        syncs_ = other.syncs_;
        oldOwner_ = other.oldOwner_;
        oldGroup_ = other.oldGroup_;
        oldMode_ = other.oldMode_;
        failure_ = other.failure_;
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    if (kind_ == Kind::Named)
        ::unlinkat(folder_, temporary_.c_str(), 0);
    if (folder_ >= 0)
        ::close(folder_);
    kind_ = Kind::None;
    fd_ = -1;
    folder_ = -1;
    failure_ = {};
}

FileWrite FileReplacement::fail(int error) {
    abandon();
    return {FileWrite::Status::WriteFailed, error};
}

FileWrite FileReplacement::begin(const std::string& path) {
    abandon();
    const auto cannotCreate = [this](int error) {
        abandon();
        return FileWrite{FileWrite::Status::CannotCreate, error};
    };
    std::string target = path;
    int error = 0;
    if (!resolveLinks(target, error))
        return cannotCreate(error);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only a name that is not there is free to create; any other failure to look
    // it up (too long, a plain file as a folder, no search permission) is what
    // creating it would meet as well.
    if (!exists && errno != ENOENT)
        return cannotCreate(errno);
    if (exists && S_ISDIR(old.st_mode))
        return cannotCreate(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        // A FIFO nobody reads would block the open for ever, so it opens
        // without waiting and fails instead.
        fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return cannotCreate(errno);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        kind_ = Kind::InPlace;
        syncs_ = false;
        return {};
    }
    // Renaming over a file needs only the folder's permission; a file the user
    // may not write stays protected as if it had been opened for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return cannotCreate(errno);

    auto [folder, name] = splitFolder(target);
    if (name.empty())
        return cannotCreate(EISDIR);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return cannotCreate(errno);
    name_ = std::move(name);
    replacesFile_ = exists;
    syncs_ = true;
    oldOwner_ = old.st_uid;
    oldGroup_ = old.st_gid;
    oldMode_ = old.st_mode;

    fd_ = createUnnamedTemporary(folder_);
    kind_ = Kind::Unnamed;
    if (fd_ < 0 && lacksUnnamedFiles(errno)) {
        fd_ = createNamedTemporary(folder_, temporary_);
        kind_ = Kind::Named;
    }
    if (fd_ < 0 && exists && (errno == EACCES || errno == EPERM)) {
        // A folder where nothing may be created can still hold a file the user
        // may write: creating (truncating) it succeeds, as it would elsewhere.
        const int folderError = errno;
        fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        kind_ = Kind::InPlace;
        errno = folderError;
    }
    if (fd_ < 0) {
        // Nothing was made, so there is nothing for abandon() to remove.
        kind_ = Kind::None;
        return cannotCreate(errno);
    }
    return {};
}

FileWrite FileReplacement::append(std::string_view bytes) {
    if (kind_ == Kind::None)
        return {FileWrite::Status::WriteFailed, EBADF};
    if (failure_.status != FileWrite::Status::Ok)
        return failure_;
    int error = 0;
    if (!writeAll(fd_, bytes, error))
        failure_ = {FileWrite::Status::WriteFailed, error};
    return failure_;
}

// Links the unnamed file into the folder under a temporary name, which the
// rename then replaces the target with (a link cannot replace a file).
bool FileReplacement::giveName() {
    const std::string self = procPath(fd_);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary_ = temporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            kind_ = Kind::Named;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

FileWrite FileReplacement::commit() {
    if (kind_ == Kind::None)
        return {FileWrite::Status::WriteFailed, EBADF};
    if (failure_.status != FileWrite::Status::Ok) {
        const FileWrite failed = failure_;
        abandon();
        return failed;
    }
    if (syncs_ && ::fsync(fd_) != 0)
        return fail(errno);
    // Written data clears the set-ID bits of a file, so they are set only now.
    if (kind_ != Kind::InPlace && replacesFile_ &&
        !restoreAttributes(fd_, oldOwner_, oldGroup_, oldMode_))
        return fail(errno);
    if (kind_ == Kind::Unnamed && !giveName())
        return fail(errno);
    const int fd = std::exchange(fd_, -1);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0)
        return fail(errno);
    if (kind_ == Kind::Named &&
        ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        return fail(errno);
    kind_ = Kind::None;
    abandon();
    return {};
}

FileWrite writeFileReplacing(const std::string& path, std::string_view bytes) {
    FileReplacement replacement;
    if (const FileWrite begun = replacement.begin(path); begun.status != FileWrite::Status::Ok)
        return begun;
    if (const FileWrite written = replacement.append(bytes);
        written.status != FileWrite::Status::Ok)
        return written;
    return replacement.commit();
}

} // namespace vexlora
