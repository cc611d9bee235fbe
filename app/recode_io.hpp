#pragma once
// The recoder's few system calls, with their failures as values or one exception.

#include <csignal>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vexlora {

// Writes "vexlora-recode: message" and a line break to standard error.
void reportError(std::string_view message);
// Writes a line to standard error as it is.
void reportLine(std::string_view line);

// The name as a shell would take it back: as it is when it holds nothing a shell
// reads specially, else in single quotes (as coreutils quote file names).
[[nodiscard]] std::string quotedName(std::string_view name);

// "name: reason", the reason being the text of the errno value.
[[nodiscard]] std::string failure(std::string_view name, int error);

// While it lives, a write of this thread into a pipe or a FIFO whose reader went
// away fails with EPIPE instead of ending the process by SIGPIPE, when `active`:
// the signal ends a filter whose standard output closed, while a file the user
// named is reported like any other that cannot be written.
class BrokenPipeAsFailure {
  public:
    explicit BrokenPipeAsFailure(bool active);
    ~BrokenPipeAsFailure();
    BrokenPipeAsFailure(const BrokenPipeAsFailure&) = delete;
    BrokenPipeAsFailure& operator=(const BrokenPipeAsFailure&) = delete;

  private:
    bool active_;
    sigset_t kept_{};
};

// Whether writes to the file the user named at `path` may meet a reader that went
// away (a pipe, a FIFO or a socket) and are to be reported as failures: not when the
// name is standard output's, which ends by the signal as a filter's does.
[[nodiscard]] bool reportsBrokenPipe(const std::string& path);

// Standard output could not take the bytes; EPIPE means its reader went away.
struct OutputFailure {
    int error;
};

// Writes all of bytes to standard output or throws OutputFailure.
void writeOutput(std::string_view bytes);

// Returns the bytes read (0 at the end), or -1 with errno set.
[[nodiscard]] ssize_t readSome(int fd, char* buffer, std::size_t size);

// Opens an input file, or returns -1 with `error` set. Unlike the window's
// loader, this waits for the writer of a FIFO, as a command-line filter does;
// a directory is refused before anything is written.
[[nodiscard]] int openInput(const std::string& path, int& error);

} // namespace vexlora
