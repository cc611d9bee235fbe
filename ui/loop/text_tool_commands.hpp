#pragma once
// The text tools of the "Текст" menu: splitting the input and the two
// capitalisation repairs.

#include "core/tools/tools.hpp"

namespace vexlora::ui {

struct AppState;

void splitInputLines(AppState& app);
// Writes the repaired input straight into the output pane; an empty input does nothing.
void capitaliseInput(AppState& app, CapsMode mode);

} // namespace vexlora::ui
