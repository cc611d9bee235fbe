#include "refresh.hpp"

#include "app_state.hpp"
#include "main_window.hpp"

#include "core/decode.hpp"

namespace vexlora::ui {

void refreshOutput(AppState& app) {
    const GapBuffer& input = app.window.inputBytes();
    AnsiText result = decodeText(app.table, input.front(), input.back());
    if (const int width = app.window.sliderPosition(); width != 0)
        result = wrapLines(result, width);
    app.window.showOutput(std::move(result));
}

void showTableCells(AppState& app) {
    app.window.showCells(app.table.cells);
}

} // namespace vexlora::ui
