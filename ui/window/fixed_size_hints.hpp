#pragma once
// What the windows that keep one size (the main window, the split prompt, the
// message boxes) tell an X11 window manager they offer.

class QWidget;

namespace vexlora::ui {

// From each showing of `window` on, its Motif hints offer neither resizing nor
// maximising: Qt's offer both whenever a window has a title-bar button. Nothing
// changes on other platforms than X11.
void offerNoResizing(QWidget& window);

} // namespace vexlora::ui
