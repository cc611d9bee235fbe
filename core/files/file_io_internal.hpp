#pragma once
// The system calls that move file bytes and make temporary files, replaceable so
// that tests can inject short transfers, a full disk, a file that changes while
// it is read, or a file system without unnamed files. Only tests assign them;
// they start as ::read, ::write and realOpenAt.

#include <cstddef>
#include <sys/types.h>

namespace vexlora::file_io_internal {

using ReadCall = ssize_t (*)(int fd, void* buffer, std::size_t count);
using WriteCall = ssize_t (*)(int fd, const void* buffer, std::size_t count);
// Opens a temporary file in a folder, as ::openat does.
using OpenAtCall = int (*)(int folder, const char* name, int flags, mode_t mode);

int realOpenAt(int folder, const char* name, int flags, mode_t mode);

extern ReadCall readCall;
extern WriteCall writeCall;
extern OpenAtCall openAtCall;

} // namespace vexlora::file_io_internal
