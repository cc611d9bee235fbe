#pragma once
// vexlora-recode from its arguments to its exit status: reading the files,
// building the table, streaming the input to standard output.

#include <string>
#include <vector>

namespace vexlora {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitUsage = 2;

// The arguments are those after the program name. A reader of standard output
// that goes away ends the process by SIGPIPE, or, where the signal is ignored,
// ends the run with a write error; the reader of another file that goes away
// is a failure to write that file.
[[nodiscard]] int runRecoder(const std::vector<std::string>& args);

} // namespace vexlora
