#pragma once
// What assistive tools see of a pane: an editable multi-line text with its caret and
// selection, read from the pane's bytes a piece at a time. Offsets are bytes, so a
// CR LF pair counts as two characters, as the caret's byte does.

namespace vexlora::ui {

// Lets Qt's accessibility find the panes' interface; once is enough, more is harmless.
void installPaneAccessibility();

} // namespace vexlora::ui
