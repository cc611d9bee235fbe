/*
 * Runs the text tools on the input pane's text: splitting puts the wrapped lines back as the new
 * input, while capitalising sends its result to the output pane.
 */
#include "ui/loop/text_tool_commands.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/session/busy_cursor.hpp"
#include "ui/text_field/ansi_qstring.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include "core/decode/decode.hpp"

namespace vexlora::ui {

void splitInputLines(AppState& app) {
    const AnsiText text = app.window.inputText();
    const AnsiText answer = app.dialogs.askLineWidth();
    const std::optional<std::int32_t> width = parseSplitWidth(answer);
    if (!width) {
        app.dialogs.showMessage(QStringLiteral("Ошибка ввода"),
                                QStringLiteral("Введено:\n") + toCellString(answer));
        return;
    }
    // Created after the dialog is answered, so it spans the wrapping and the replacement, not the
    // wait for the user.
    const BusyCursor busy(text.size());
    if (!replaceInput(app, wrapLines(text, *width)))
        showOutOfMemory(app.dialogs);
}

void capitaliseInput(AppState& app, CapsMode mode) {
    const BusyCursor busy(app.window.inputPane().text().size());
    const AnsiText text = app.window.inputText();
    // An empty input ends here, with the output pane left as it was.
    if (text.empty())
        return;
    app.session.showInOutput(mode == CapsMode::Sentences ? capitaliseSentences(text)
                                                         : capitaliseWords(text));
}

} // namespace vexlora::ui
