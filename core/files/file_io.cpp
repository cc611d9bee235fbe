#include "core/files/file_io.hpp"

#include "core/files/file_io_internal.hpp"
#include "core/files/file_paths.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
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

constexpr int kTemporaryNameAttempts = 100;

bool writeAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = file_io_internal::writeCall(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A descriptor written through may have been left non-blocking by
        // whoever opened it, and must stay so for them.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{fd, POLLOUT, 0};
            ::poll(&entry, 1, -1);
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

// A file written where it stands lost its set-ID bits to the kernel when an
// ordinary user truncated or wrote it; its owner may set them again. Anyone else
// may not, and then the file keeps the bytes written without them, as it would
// after any other program wrote it.
bool restoreModeInPlace(int fd, mode_t mode) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_mode & 07777) == (mode & 07777))
        return true;
    return ::fchmod(fd, mode & 07777) == 0 || errno == EPERM;
}

} // namespace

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
    replacesFile_ = false;
    syncs_ = false;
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
    // A name for a descriptor the process holds is written through that
    // descriptor: a new open of /dev/stdout would truncate the file the shell
    // opened for appending, and a pipe's link names nothing to open anew.
    if (const int held = heldDescriptor(path); held >= 0) {
        fd_ = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
        kind_ = Kind::InPlace;
        if (fd_ < 0)
            return cannotCreate(errno);
        if ((::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY)
            return cannotCreate(EBADF);
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            return cannotCreate(errno);
        oldMode_ = info.st_mode;
        return {};
    }
    // Whatever is not a regular file (a device, a FIFO, a socket, also behind
    // /proc links that name no path) is written in place, as the kernel finds it.
    struct stat found {};
    if (::stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode))
        return beginInPlace(path, found.st_mode);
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
    if (exists && !S_ISREG(old.st_mode))
        return beginInPlace(target, old.st_mode);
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

FileWrite FileReplacement::beginInPlace(const std::string& path, mode_t mode) {
    // A FIFO nobody reads would block the open for ever, so it opens without
    // waiting and fails instead.
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        abandon();
        return {FileWrite::Status::CannotCreate, error};
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    kind_ = Kind::InPlace;
    oldMode_ = mode;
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
    if (kind_ == Kind::InPlace
            ? !restoreModeInPlace(fd_, oldMode_)
            : replacesFile_ && !restoreAttributes(fd_, oldOwner_, oldGroup_, oldMode_))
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
