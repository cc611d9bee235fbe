#pragma once
// What a key does in a pane, worked out apart from the pane itself.

#include "core/editing/pane_text.hpp"

#include <QString>

class QKeyEvent;

namespace vexlora::ui {

struct KeyAction {
    enum class Kind {
        None, // not a pane's key: it goes on to the window
        Move,
        Type,
        LineBreak,
        Backspace,
        Delete,
        DeleteWordBack,
        DeleteWordForward,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
    };
    Kind kind = Kind::None;
    CaretMove move = CaretMove::Left;
    bool extend = false;
    QString typed; // for Type
};

// Ctrl+A is not among them: it is the window's command. Tab and Shift+Tab move the focus.
[[nodiscard]] KeyAction keyActionOf(const QKeyEvent& event);

} // namespace vexlora::ui
