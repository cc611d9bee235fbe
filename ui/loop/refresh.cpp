/*
 * Joins the session's results to the window and dialogs: refreshOutput reports a failure itself,
 * while replaceInput leaves the message to its caller.
 */
#include "ui/loop/refresh.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/window/dialogs.hpp"

namespace vexlora::ui {

bool refreshOutput(AppState& app) {
    if (app.session.refresh())
        return true;
    showOutOfMemory(app.dialogs);
    return false;
}

bool replaceInput(AppState& app, TextMemory input) {
    return app.session.replaceInput(std::move(input));
}

void showTableCells(AppState& app) {
    app.window.showCells(app.session.table().cells);
}

} // namespace vexlora::ui
