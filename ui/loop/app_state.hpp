#pragma once
// What lives for the whole run: the table, the quit flag, and the window and
// dialogs the commands work through.

#include "core/table/table.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace vexlora::ui {

class Dialogs;
class MainWindow;

// What the output pane's text was made from: both panes' revisions, the width and
// the table's entries. A refresh from the same again would change nothing.
struct OutputSource {
    std::uint64_t input = 0;
    std::uint64_t output = 0;
    int width = 0;
    std::array<TableEntry, 256> entries;
};

struct AppState {
    MainWindow& window;
    Dialogs& dialogs;
    SubstitutionTable table = identityTable();
    bool quit = false;
    // The slider position the output pane was last made for.
    int width = 0;
    // Where the output pane's text came from, while that is known and the table small.
    std::optional<OutputSource> outputSource = std::nullopt;
};

} // namespace vexlora::ui
