#pragma once
// What a key does in a text: worked out from the key alone (keyActionOf), then
// carried out on the text and its view.

#include "core/editing/pane_text.hpp"

#include <QString>

class QKeyEvent;

namespace vexlora::ui {

class ClipboardController;
class EditRunner;
class PrimarySelection;
class TextView;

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

class KeyController {
  public:
    KeyController(TextView& view, EditRunner& edits, ClipboardController& clipboard,
                  PrimarySelection& primary)
        : view_(view), edits_(edits), clipboard_(clipboard), primary_(primary) {}

    // Whether the key is the text's own, so that it wins over the window's shortcuts.
    [[nodiscard]] bool isOwnKey(const QKeyEvent& event) const;
    // Carries the key out; false when it is not the text's own.
    bool press(const QKeyEvent& event);

  private:
    // A one-line text has no line breaks to type and no lines to go up and down.
    [[nodiscard]] bool handles(const KeyAction& action) const;

    TextView& view_;
    EditRunner& edits_;
    ClipboardController& clipboard_;
    PrimarySelection& primary_;
};

} // namespace vexlora::ui
