#pragma once
// Reading and writing whole files by path, with failures reported as values.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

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
// `room(size)` more bytes are kept past the end, untouched, for the text to grow into.
[[nodiscard]] FileRead readTextFile(const std::string& path,
                                    std::size_t (*room)(std::size_t size) = nullptr);

// How far readFileToEnd reads beyond the size a file had when it was opened:
// a pipe or a device may never end.
inline constexpr std::size_t kMostBytesBeyondSize = std::size_t{1} << 30;

// Takes the bytes of a file a piece at a time, as they are read.
using PieceHandler = std::function<void(std::string_view piece)>;

// Reads a file to its end, whatever its size says, handing each piece read to
// `take`: a pipe, a FIFO, a device or a /proc file (which tells size 0) gives
// everything it has. A FIFO nobody writes to waits for a writer. With
// `patience`, a pipe, a FIFO or a device is read for that long at most from the
// opening, whether it is silent or endless (ReadFailed, ETIMEDOUT). A file that
// gives more than its size at opening plus kMostBytesBeyondSize is OutOfMemory
// (EFBIG), as is `take` running out of memory (ENOMEM). `bytes` stays empty;
// after a failure, what `take` was given is no whole file.
[[nodiscard]] FileRead
readFileToEnd(const std::string& path, const PieceHandler& take,
              std::optional<std::chrono::milliseconds> patience = std::nullopt);

struct FileWrite {
    enum class Status { Ok, CannotCreate, WriteFailed };
    Status status = Status::Ok;
    int error = 0;
};

// Writes a file that replaces `path` only once complete: nothing half-written is ever
// seen at `path`, and an abandoned replacement (destroyed without commit) leaves nothing.
//
// The bytes go to an unnamed temporary file in the target's folder, which gets a
// name and is renamed over the target at commit; so even a killed process leaves
// nothing behind. Where the file system has no unnamed files, a named temporary
// file takes its place, removed when the replacement is abandoned. A link is
// written through to its target (a dangling one creates it; a loop is
// CannotCreate). A name that cannot be looked up (too long, a file as a folder)
// is CannotCreate, as opening it would be. An existing file the user may not
// write is CannotCreate, though its folder would allow the rename.
//
// Written in place, with none of the guarantees above: a target that exists but
// is not a regular file (a device, a FIFO, a pipe behind a /proc link; a FIFO
// that nobody reads is CannotCreate rather than a wait), and a file the user
// may write in a folder where no temporary file can be made, which a failure
// then leaves cut short. A name for a descriptor the process holds
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through that descriptor,
// from where it stands and as it was opened (appending, say), never truncated;
// one open only for reading is CannotCreate (EBADF).
class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement(); // abandons if not committed

    // Starts replacing path, abandoning an unfinished replacement first.
    [[nodiscard]] FileWrite begin(const std::string& path); // CannotCreate on failure
    // After a failure, every further append and the commit fail the same way.
    [[nodiscard]] FileWrite append(std::string_view bytes); // WriteFailed on failure
    // Flushes the bytes to the disk, gives the new file the old one's owner, group
    // and mode as far as the user may (a set-ID bit only with its owner or group),
    // and puts it in place. Ends the replacement whatever the outcome.
    [[nodiscard]] FileWrite commit(); // WriteFailed on failure

  private:
    enum class Kind { None, Unnamed, Named, InPlace };

    void abandon();
    [[nodiscard]] FileWrite beginInPlace(const std::string& path, mode_t mode);
    [[nodiscard]] FileWrite fail(int error);
    [[nodiscard]] bool giveName();

    Kind kind_ = Kind::None;
    int fd_ = -1;
    int folder_ = -1;       // the target's folder, where the temporary file lives
    std::string name_;      // the target's name in that folder
    std::string temporary_; // the named temporary file's name in that folder
    bool replacesFile_ = false;
    bool syncs_ = false;
    uid_t oldOwner_ = 0;
    gid_t oldGroup_ = 0;
    mode_t oldMode_ = 0;
    FileWrite failure_;
};

// Replaces the file at path with bytes, through a FileReplacement; a replaced
// file keeps its permissions and, where allowed, its owner and group; a new file
// gets 0666 less the umask.
[[nodiscard]] FileWrite writeFileReplacing(const std::string& path, std::string_view bytes);

} // namespace vexlora
