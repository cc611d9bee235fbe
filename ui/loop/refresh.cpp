#include "ui/loop/refresh.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include "core/decode/decode.hpp"
#include "core/editing/pane_text.hpp"
#include "core/table/table.hpp"

#include <new>
#include <stdexcept>

namespace vexlora::ui {
namespace {

// A table up to this size is remembered whole, to tell that it did not change; a
// larger one is decoded through at every refresh.
constexpr std::size_t kRememberedTable = 64 * 1024;

// Whether the output pane holds what a refresh would make now.
[[nodiscard]] bool outputIsCurrent(const AppState& app) {
    const std::optional<OutputSource>& source = app.outputSource;
    return source && source->input == app.window.inputRevision() &&
           source->output == app.window.outputRevision() &&
           source->width == app.window.sliderPosition() && source->entries == app.table.entries;
}

// Notes what the output pane was just made from.
void rememberOutputSource(AppState& app) {
    app.outputSource.reset();
    std::size_t tableSize = 0;
    for (const TableEntry& entry : app.table.entries)
        tableSize += entry.size();
    if (tableSize > kRememberedTable)
        return;
    try {
        app.outputSource = OutputSource{app.window.inputRevision(), app.window.outputRevision(),
                                        app.window.sliderPosition(), app.table.entries};
    } catch (const std::bad_alloc&) {
        // Not knowing only costs the next refresh its decoding.
    }
}

// The input decoded through the table, then cut at the slider's width, made in
// `memory` where it can be.
[[nodiscard]] TextMemory outputFor(AppState& app, const GapBuffer& input, TextMemory memory = {}) {
    decodeText(app.table, input.front(), input.back(), memory);
    if (const int width = app.window.sliderPosition(); width != 0)
        return wrapLines(memory.view(), width);
    return memory;
}

} // namespace

bool refreshOutput(AppState& app) {
    // Focus changes and a cell edit's second notification refresh too; a large text
    // is not decoded again for them.
    if (outputIsCurrent(app))
        return true;
    try {
        app.window.showOutput(
            outputFor(app, app.window.inputBytes(), app.window.takeOutputMemory()));
        rememberOutputSource(app);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    showOutOfMemory(app.dialogs);
    return false;
}

bool replaceInput(AppState& app, TextMemory input) {
    try {
        PaneText newInput;
        newInput.setText(std::move(input));
        PaneText newOutput;
        newOutput.setText(outputFor(app, newInput.bytes()));
        app.window.takeTexts(std::move(newInput), std::move(newOutput));
        rememberOutputSource(app);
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
