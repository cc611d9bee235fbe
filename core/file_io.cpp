#include "file_io.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlora {
namespace {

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
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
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

// Follows symbolic links to the path that is finally written.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0 || n == static_cast<ssize_t>(sizeof target))
            return path;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.front() != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    return path;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

FileWrite failure(FileWrite::Status status, int error) { return {status, error}; }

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
    try {
        result.bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        for (;;) {
            if (filled == result.bytes.size())
                result.bytes.resize(filled + filled / 2 + 4096); // the file grew
            const ssize_t n = ::read(fd.get(), result.bytes.data() + filled, result.bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = {FileRead::Status::ReadFailed, {}, errno};
                return result;
            }
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        result.bytes.resize(filled);
    } catch (const std::bad_alloc&) {
        result = {FileRead::Status::OutOfMemory, {}, ENOMEM};
    } catch (const std::length_error&) {
        result = {FileRead::Status::OutOfMemory, {}, ENOMEM};
    }
    return result;
}

FileWrite writeFileReplacing(const std::string& path, std::string_view bytes) {
    const std::string target = resolveLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure(FileWrite::Status::CannotCreate, EISDIR);

    if (exists && !S_ISREG(old.st_mode)) {
        Descriptor fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (fd.get() < 0)
            return failure(FileWrite::Status::CannotCreate, errno);
        int error = 0;
        if (!writeAll(fd.get(), bytes, error))
            return failure(FileWrite::Status::WriteFailed, error);
        if (!fd.close())
            return failure(FileWrite::Status::WriteFailed, errno);
        return {};
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // A short fixed stem: a temporary name built from a long target name could exceed the limit.
    std::string temporary = folder + ".vexlora-save-XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return failure(FileWrite::Status::CannotCreate, errno);

    int error = 0;
    const mode_t mode = exists ? (old.st_mode & 07777) : newFileMode();
    const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes, error) &&
                         ::fsync(fd.get()) == 0;
    if (!written && error == 0)
        error = errno;
    const bool closed = fd.close();
    if (written && !closed)
        error = errno;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        if (error == 0)
            error = errno;
        ::unlink(temporary.c_str());
        return failure(FileWrite::Status::WriteFailed, error);
    }
    return {};
}

} // namespace vexlora
