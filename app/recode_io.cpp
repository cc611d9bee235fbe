/*
 * Wraps reading, writing and opening for the recoder and words its error messages. readSome and
 * writeOutput retry after an interruption and wait with poll when a descriptor is non-blocking, so
 * callers see only data, the end or a real error. BrokenPipeAsFailure changes the signal mask of
 * the calling thread for its lifetime.
 */
#include "recode_io.hpp"

#include "core/files/file_paths.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlora {
namespace {

// Waits while a descriptor left in non-blocking mode has nothing to give or take.
void waitFor(int fd, short events) {
    // The result of poll is not needed: the caller repeats its read or write, which shows what
    // happened.
    pollfd entry{fd, events, 0};
    ::poll(&entry, 1, -1);
}

sigset_t brokenPipeSignal() {
    sigset_t signal;
    ::sigemptyset(&signal);
    ::sigaddset(&signal, SIGPIPE);
    return signal;
}

} // namespace

BrokenPipeAsFailure::BrokenPipeAsFailure(bool active) : active_(active) {
    if (!active_)
        return;
    const sigset_t signal = brokenPipeSignal();
    ::pthread_sigmask(SIG_BLOCK, &signal, &kept_);
}

BrokenPipeAsFailure::~BrokenPipeAsFailure() {
    if (!active_)
        return;
    // A failed write left its signal pending: taken here, it is never delivered.
    // Where whoever started the recoder blocks it, what is pending is left to them.
    const sigset_t signal = brokenPipeSignal();
    // A zero timeout makes sigtimedwait take what is pending and return at once.
    const timespec now{};
    if (::sigismember(&kept_, SIGPIPE) == 0) {
        // This must come before the old mask is restored, since unblocking would deliver a signal
        // still pending.
        while (::sigtimedwait(&signal, nullptr, &now) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
}

bool reportsBrokenPipe(const std::string& path) {
    // A path that cannot be examined, such as a file not yet created, gives false.
    struct stat target {};
    return heldDescriptor(path) != STDOUT_FILENO && ::stat(path.c_str(), &target) == 0 &&
           (S_ISFIFO(target.st_mode) || S_ISSOCK(target.st_mode));
}

void reportLine(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    // Nothing more can be done when standard error itself fails.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

void reportError(std::string_view message) {
    reportLine("vexlora-recode: " + std::string(message));
}

std::string quotedName(std::string_view name) {
    constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789_-+=.,:/@%^";
    // Bytes from 0x80 up count as plain, so names in UTF-8 stay readable. An empty name is quoted,
    // giving ''.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return kPlain.find(c) != std::string_view::npos || static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain)
        return std::string(name);
    std::string quoted = "'";
    // A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : name)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string failure(std::string_view name, int error) {
    return quotedName(name) + ": " + std::strerror(error);
}

void writeOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(STDOUT_FILENO, POLLOUT);
            continue;
        }
        // A write that takes nothing counts as a full device, or the loop could spin forever.
        if (n <= 0)
            throw OutputFailure{n < 0 ? errno : ENOSPC};
        // A write may take only part of the bytes; the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

ssize_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(fd, POLLIN);
            continue;
        }
        return n;
    }
}

int openInput(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    // Opening a directory for reading succeeds, so it has to be told apart here. The descriptor
    // returned below belongs to the caller.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace vexlora
