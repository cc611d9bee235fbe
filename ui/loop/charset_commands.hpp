#pragma once
// Saving the table to a ".charset" file and loading it back.

namespace vexlora::ui {

struct AppState;

void saveCharsetFile(AppState& app);
// Leaves the refresh to the focus returning to a field after the dialog.
void openCharsetFile(AppState& app);

} // namespace vexlora::ui
