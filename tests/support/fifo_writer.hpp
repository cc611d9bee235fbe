#pragma once
// Writing into a FIFO from a test without depending on when its reader comes.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace vexlora::test {

// Opens the FIFO for writing as soon as a reader holds it open, or returns -1
// once `patience` has passed without one. A non-blocking open fails at once
// while no reader is there, so it is tried again until the deadline; a
// blocking one would wait for ever for a reader that gave up or never came.
inline int openFifoForWriting(const std::string& fifo,
                              std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // A writer blocks from here on, as it normally does.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace vexlora::test
