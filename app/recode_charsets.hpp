#pragma once
// The charset files of a recoder run: --charset files read before anything is
// written, --save-charset files written once every table option has been applied.

#include "core/files/charset.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vexlora {

// Reads a --charset file to its end, so that a pipe, a FIFO or a /proc file
// gives all it has; returns the failure to report.
[[nodiscard]] std::optional<std::string> loadCharset(const std::string& path,
                                                     CharsetReader& reader);

// A --save-charset file, written once every table option has been applied.
struct PendingSave {
    std::string path;
    AnsiText contents;
};

// Takes down the table as it stands for `path`; returns the failure to report,
// for a table the file would not give back.
[[nodiscard]] std::optional<std::string> prepareSave(const SubstitutionTable& table,
                                                     const std::string& path,
                                                     std::vector<PendingSave>& saves);

// Writes the saves in order; returns the failure to report.
[[nodiscard]] std::optional<std::string> writeSaves(const std::vector<PendingSave>& saves);

} // namespace vexlora
