#pragma once
// Keeping the output pane in step with the input, the table and the slider, with a
// message where memory runs short.

#include "core/memory/text_memory.hpp"

namespace vexlora::ui {

struct AppState;

// What a notification without data asks for: the output pane made again where the
// input, the table or the width changed since, shown again where nothing did. When
// memory runs short, shows the message and returns false, the output as it was.
bool refreshOutput(AppState& app);

// Gives the input pane a new text and the output pane its result, both or neither:
// false when memory runs short, both panes then as they were.
[[nodiscard]] bool replaceInput(AppState& app, TextMemory input);

// Brings the cells up to the table's cell texts after a table command.
void showTableCells(AppState& app);

} // namespace vexlora::ui
