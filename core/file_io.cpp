#include "file_io.hpp"

#include "file_io_internal.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlora {

namespace file_io_internal {
ReadCall readCall = ::read;
WriteCall writeCall = ::write;
} // namespace file_io_internal

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;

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
    // Closes now, reporting failure (a late write error shows up here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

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

// A new file beside target, created exclusively with mode 0666 so that the
// umask and any default ACL of the folder apply as to any new file, without
// changing the process's umask. Returns the descriptor or -1 with errno set.
int createTemporary(const std::string& target, std::string& name) {
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        // A short fixed stem: a name built from a long target name could exceed the limit.
        name = folder + ".vexlora-save-" + std::to_string(::getpid()) + "-" +
               std::to_string(++counter) + "-" + std::to_string(tick % 1000000);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The replacing file takes over the old one's owner where allowed (only a
// privileged user may give a file away) and its permission bits.
bool takeOverAttributes(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Devices and FIFOs are written in place. A FIFO nobody reads would block the
// open for ever, so it opens without waiting and fails instead.
FileWrite writeInPlace(const std::string& target, std::string_view bytes) {
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return {FileWrite::Status::CannotCreate, errno};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    if (!writeAll(fd.get(), bytes, error))
        return {FileWrite::Status::WriteFailed, error};
    if (!fd.close())
        return {FileWrite::Status::WriteFailed, errno};
    return {};
}

} // namespace

int openForReading(const std::string& path, int& error) {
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
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileRead readTextFile(const std::string& path) {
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
        result.bytes.resize(static_cast<std::size_t>(info.st_size));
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

FileWrite writeFileReplacing(const std::string& path, std::string_view bytes) {
    std::string target = path;
    int error = 0;
    if (!resolveLinks(target, error))
        return {FileWrite::Status::CannotCreate, error};
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return {FileWrite::Status::CannotCreate, EISDIR};
    if (exists && !S_ISREG(old.st_mode))
        return writeInPlace(target, bytes);
    // Renaming over a file needs only the folder's permission; a file the user
    // may not write stays protected as if it had been opened for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return {FileWrite::Status::CannotCreate, errno};

    std::string temporary;
    Descriptor fd(createTemporary(target, temporary));
    if (fd.get() < 0)
        return {FileWrite::Status::CannotCreate, errno};
    bool written = !exists || takeOverAttributes(fd.get(), old);
    if (!written)
        error = errno;
    written = written && writeAll(fd.get(), bytes, error);
    if (written && ::fsync(fd.get()) != 0) {
        written = false;
        error = errno;
    }
    if (!fd.close() && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return {FileWrite::Status::WriteFailed, error};
    }
    return {};
}

} // namespace vexlora
