#pragma once
// Loading text files into the input pane: the start-up files and dropped files.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vexlora::ui {

struct AppState;

// Loads a file through the cells' texts; a file that cannot be read shows the
// "error" box and changes nothing.
void loadTextFile(AppState& app, const std::string& path);

// The bytes loadStartupFiles will read.
[[nodiscard]] std::size_t startupBytes(const std::optional<std::string>& firstParameter);
// The first command-line parameter, if any, then "scrolly.txt" if its size is above 0.
void loadStartupFiles(AppState& app, const std::optional<std::string>& firstParameter);

// Only the first of the dropped files is loaded.
void loadDroppedFiles(AppState& app, const std::vector<std::string>& paths);

} // namespace vexlora::ui
