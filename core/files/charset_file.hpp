#pragma once
// A ".charset" file read from its path, a piece at a time.

#include "core/files/charset.hpp"
#include "core/files/file_io.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace vexlora {

// Reads the file at `path` to its end into `reader`, as readFileToEnd reads it
// (pipes, FIFOs and /proc files too, devices and pipes for `patience` at most),
// the end of the file ending its last line. After a failure the reader holds no
// whole file and is to be dropped.
[[nodiscard]] FileRead
readCharsetFile(const std::string& path, CharsetReader& reader,
                std::optional<std::chrono::milliseconds> patience = std::nullopt);

} // namespace vexlora
