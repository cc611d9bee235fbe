#pragma once
// What lives for the whole run: the session with the table, the quit flag, and the
// window and dialogs the commands work through.

#include "ui/session/session.hpp"
#include "ui/window/main_window.hpp"

namespace vexlora::ui {

class Dialogs;

struct AppState {
    AppState(MainWindow& mainWindow, Dialogs& dialogBoxes)
        : window(mainWindow), dialogs(dialogBoxes),
          session(mainWindow.inputPane(), mainWindow.outputPane()) {}

    MainWindow& window;
    Dialogs& dialogs;
    Session session;
    bool quit = false;
};

} // namespace vexlora::ui
