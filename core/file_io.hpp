#pragma once
// Reading and writing whole files by path, with failures reported as values.

#include <string>
#include <string_view>

namespace vexlora {

struct FileRead {
    enum class Status { Ok, CannotOpen, ReadFailed, OutOfMemory };
    Status status = Status::Ok;
    std::string bytes;
    int error = 0; // errno of the failure
};

// Opens path for reading without blocking on a FIFO; a directory does not open.
// Returns a descriptor, or -1 with `error` set.
[[nodiscard]] int openForReading(const std::string& path, int& error);

// Reads a text file whole. A file whose size is not above 0 (an empty file, a
// FIFO, a device) reads as empty without being read. At most the size taken
// when the file was opened is read, and only bytes actually read are returned,
// however the file changed meanwhile. No memory for the size: OutOfMemory.
[[nodiscard]] FileRead readTextFile(const std::string& path);

struct FileWrite {
    enum class Status { Ok, CannotCreate, WriteFailed };
    Status status = Status::Ok;
    int error = 0;
};

// Replaces the file at path with bytes so that the old contents survive any
// failure: the bytes go to a temporary file beside it, which is renamed over
// the target once written and flushed, and removed on any failure. A link is
// written through to its target (a dangling one creates it; a loop is
// CannotCreate), and a replaced file keeps its permissions and, where allowed,
// its owner; a new file gets 0666 less the umask. An existing file the user may
// not write is CannotCreate, though its folder would allow the rename. A target that exists but is
// not a regular file (a device, a FIFO) is written directly; a FIFO that
// nobody reads is CannotCreate rather than a wait.
[[nodiscard]] FileWrite writeFileReplacing(const std::string& path, std::string_view bytes);

} // namespace vexlora
