/*
 * Reads files by path in two ways: into one string sized when the file is opened, or piece by
 * piece through a callback until the end. Both open without waiting and refuse a directory. The
 * string reader then switches the descriptor back to blocking, while the piecewise one leaves it
 * non-blocking and polls before each read of anything but a regular file. Bytes are read through
 * the replaceable readCall, and failures come back as a status with an errno value.
 */
#include "core/files/file_io.hpp"

#include "core/files/file_io_internal.hpp"
#include "core/memory/room.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlora {
namespace {

// How much readFileToEnd reads at a time.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// Owns a descriptor and closes it on every return and exception; -1 stands for a failed open and
// is not closed. Copying is deleted because two owners would close the same number twice.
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
        // The error is taken before close, which may overwrite errno.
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
            // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as already passed.
            // The time left is worked out anew on each turn, so an interrupted poll does not
            // extend the wait.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error = ETIMEDOUT;
                return false;
            }
            // poll takes an int: a longer wait is cut to INT_MAX ms, and when that runs out the
            // loop polls again for the rest.
            timeout =
                static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeout);
        // An end of file or an error on the descriptor also counts as ready; the read that follows
        // tells which it is.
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
        // Reserved in one go, so that the resize below does not move the block: with size 1000 and
        // room 200, the string holds 1000 bytes and has capacity for at least 1200.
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
    // A file of 1000 bytes cut to 600 while it is read ends the loop at 600; without this the
    // string would keep 400 zero bytes at its end.
    result.bytes.resize(filled);
    return result;
}

FileRead readFileToEnd(const std::string& path, const PieceHandler& take,
                       std::optional<std::chrono::milliseconds> patience) {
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
    // Anything but a regular file counts as size 0, so its limit is kMostBytesBeyondSize alone.
    const std::size_t size =
        !mayWait && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    const std::size_t most = size + kMostBytesBeyondSize;
    std::size_t total = 0;
    try {
        const auto piece = std::make_unique<char[]>(kPiece);
        for (;;) {
            // Needed before the read: a non-blocking read of a FIFO without a writer returns 0,
            // which would pass for its end. The deadline is checked here before every piece, so it
            // also stops a device that always has bytes ready.
            if (mayWait && !waitForBytes(fd.get(), deadline, result.error))
                return {FileRead::Status::ReadFailed, {}, result.error};
            const ssize_t n = file_io_internal::readCall(fd.get(), piece.get(), kPiece);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return {FileRead::Status::ReadFailed, {}, errno};
            if (n == 0)
                break;
            total += static_cast<std::size_t>(n);
            // Checked before the piece is handed over, so `take` never gets more than `most` bytes
            // in total; exactly `most` is still accepted.
            if (total > most)
                return {FileRead::Status::OutOfMemory, {}, EFBIG};
            // The view points into the one buffer that the next read overwrites, so `take` must
            // copy what it wants to keep.
            take({piece.get(), static_cast<std::size_t>(n)});
        }
    } catch (const std::bad_alloc&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    } catch (const std::length_error&) {
        return {FileRead::Status::OutOfMemory, {}, ENOMEM};
    }
    return result;
}

} // namespace vexlora
