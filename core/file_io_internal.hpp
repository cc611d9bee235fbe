#pragma once
// The two system calls that move file bytes, replaceable so that tests can
// inject short transfers, a full disk or a file that changes while it is read.
// Only tests assign them; they start as ::read and ::write.

#include <cstddef>
#include <sys/types.h>

namespace vexlora::file_io_internal {

using ReadCall = ssize_t (*)(int fd, void* buffer, std::size_t count);
using WriteCall = ssize_t (*)(int fd, const void* buffer, std::size_t count);

extern ReadCall readCall;
extern WriteCall writeCall;

} // namespace vexlora::file_io_internal
