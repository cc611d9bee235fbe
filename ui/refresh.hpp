#pragma once

namespace vexlora::ui {

struct AppState;

// Recomputes the output pane from the input pane, the table and the slider.
void refreshOutput(AppState& app);

// Brings the cells up to the table's cell texts after a table command.
void showTableCells(AppState& app);

} // namespace vexlora::ui
