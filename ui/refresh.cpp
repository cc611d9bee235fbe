/*
 * Rebuilds the output pane's text from the input, the table and the slider's width, either for the
 * input in place or for a new input that arrives with its output. Both paths decode through
 * outputFor, which cuts the result only when the width is not 0.
 */
#include "refresh.hpp"

#include "app_state.hpp"
#include "dialogs.hpp"
#include "main_window.hpp"

#include "core/decode.hpp"
#include "core/pane_text.hpp"

#include <new>
#include <stdexcept>

namespace vexlora::ui {
namespace {

// The input decoded through the table, then cut at the slider's width, made in
// `memory` where it can be.
[[nodiscard]] AnsiText outputFor(AppState& app, const GapBuffer& input, AnsiText memory = {}) {
    decodeText(app.table, input.front(), input.back(), memory);
    if (const int width = app.window.sliderPosition(); width != 0)
        return wrapLines(memory, width);
    return memory;
}

} // namespace

bool refreshOutput(AppState& app) {
    try {
        app.window.showOutput(
            outputFor(app, app.window.inputBytes(), app.window.takeOutputMemory()));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    showOutOfMemory(app.dialogs);
    return false;
}

bool replaceInput(AppState& app, AnsiText input) {
    try {
        // Both texts are finished before takeTexts hands them over, so a shortage while making
        // them leaves the window's texts alone; false is the caller's only sign of it.
        PaneText newInput;
        newInput.setText(std::move(input));
        PaneText newOutput;
        newOutput.setText(outputFor(app, newInput.bytes()));
        app.window.takeTexts(std::move(newInput), std::move(newOutput));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

void showTableCells(AppState& app) {
    app.window.showCells(app.table.cells);
}

} // namespace vexlora::ui
