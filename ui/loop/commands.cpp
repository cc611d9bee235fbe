/*
 * Carries out menu commands by passing each to the code that does its work: file and text tools to
 * their own functions, table changes through one shared template, edit requests to the focused
 * control. A table command hands the session a function that alters a SubstitutionTable and learns
 * from the result whether to show the memory message.
 */
#include "ui/loop/commands.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/loop/charset_commands.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/loop/text_tool_commands.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

namespace vexlora::ui {
namespace {

// Every table command leaves the cells showing the table and re-decodes; when the
// output cannot be made, the table goes back to what it was.
template <typename Change> void changeTable(AppState& app, Change change) {
    if (!app.session.changeTable(change))
        showOutOfMemory(app.dialogs);
    // Runs after a failure too, so the cells show whatever table the session then holds.
    showTableCells(app);
}

// Sent to the focused control; never to cell 0, and to nothing when no control has the focus.
void sendEditRequest(AppState& app, CommandId request) {
    const int focused = app.window.focusedControl();
    // Cell 0 has the number 0 and kNoControl is -1, so one comparison rules out both.
    if (focused > 0)
        app.window.sendEditRequest(focused, request);
}

} // namespace

void dispatchCommand(AppState& app, CommandId id) {
    // Each CommandId has its own case and there is no default: an id added to the enum does
    // nothing until it gets a case here.
    switch (id) {
    case CommandId::SaveCharset:
        saveCharsetFile(app);
        break;
    case CommandId::OpenCharset:
        openCharsetFile(app);
        break;
    case CommandId::Exit:
        // Only sets the flag; Program::pass reads it once the dispatch has returned, then stops
        // the timer and emits finished.
        app.quit = true;
        break;
    case CommandId::Substitute: {
        const AnsiText text = app.window.substitutionText();
        // The lambda refers to the local text, so the change has to run before this case ends.
        changeTable(app, [&text](SubstitutionTable& t) { applySubstitutionString(t, text); });
        break;
    }
    case CommandId::IdentitySet:
        changeTable(app, [](SubstitutionTable& t) { applyPreset(t, PresetKind::Identity); });
        break;
    case CommandId::BlankControls:
        changeTable(app, [](SubstitutionTable& t) { applyPreset(t, PresetKind::BlankControls); });
        break;
    case CommandId::BlankControlsKeepBreaks:
        changeTable(
            app, [](SubstitutionTable& t) { applyPreset(t, PresetKind::BlankControlsKeepBreaks); });
        break;
    case CommandId::UpperLayout:
        changeTable(app, [](SubstitutionTable& t) { applyLayoutPairs(t, false); });
        break;
    case CommandId::LowerLayout:
        changeTable(app, [](SubstitutionTable& t) { applyLayoutPairs(t, true); });
        break;
    case CommandId::SplitLines:
        splitInputLines(app);
        break;
    case CommandId::CapitaliseSentences:
        capitaliseInput(app, CapsMode::Sentences);
        break;
    case CommandId::CapitaliseWords:
        capitaliseInput(app, CapsMode::Words);
        break;
    case CommandId::Paste:
    case CommandId::Cut:
    case CommandId::Copy:
    case CommandId::SelectAll:
        sendEditRequest(app, id);
        break;
    }
}

} // namespace vexlora::ui
