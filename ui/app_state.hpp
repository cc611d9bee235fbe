#pragma once
// What lives for the whole run: the table, the quit flag, and the window and
// dialogs the commands work through.

#include "core/table.hpp"

namespace vexlora::ui {

class Dialogs;
class MainWindow;

struct AppState {
    MainWindow& window;
    Dialogs& dialogs;
    SubstitutionTable table = identityTable();
    bool quit = false;
    // The slider position the output pane was last made for.
    int width = 0;
};

} // namespace vexlora::ui
