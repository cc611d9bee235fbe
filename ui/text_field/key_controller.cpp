/*
 * Turns key presses into actions and carries them out on a text. keyActionOf() decides what a key
 * means without looking at the text, handles() whether this text takes that action, and press()
 * performs it. Caret moves go straight to the text and are then reported to the view, while
 * changes go through the edit runner, directly or by way of the clipboard controller. A page of
 * zero lines stands for a one-line text throughout.
 */
#include "ui/text_field/key_controller.hpp"

#include "ui/text_field/clipboard_controller.hpp"
#include "ui/text_field/edit_runner.hpp"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>

namespace vexlora::ui {
namespace {

// Ties a platform key binding to a caret move; `extend` keeps the anchor in place, so that the
// move selects.
struct MoveKey {
    QKeySequence::StandardKey key;
    CaretMove move;
    bool extend;
};

// The bindings come in pairs, a plain move and the same move selecting. A move without its partner
// here would not work with the selecting key.
constexpr std::array kMoveKeys = {
    MoveKey{QKeySequence::MoveToPreviousChar, CaretMove::Left, false},
    MoveKey{QKeySequence::SelectPreviousChar, CaretMove::Left, true},
    MoveKey{QKeySequence::MoveToNextChar, CaretMove::Right, false},
    MoveKey{QKeySequence::SelectNextChar, CaretMove::Right, true},
    MoveKey{QKeySequence::MoveToPreviousWord, CaretMove::WordLeft, false},
    MoveKey{QKeySequence::SelectPreviousWord, CaretMove::WordLeft, true},
    MoveKey{QKeySequence::MoveToNextWord, CaretMove::WordRight, false},
    MoveKey{QKeySequence::SelectNextWord, CaretMove::WordRight, true},
    MoveKey{QKeySequence::MoveToStartOfLine, CaretMove::LineStart, false},
    MoveKey{QKeySequence::SelectStartOfLine, CaretMove::LineStart, true},
    MoveKey{QKeySequence::MoveToEndOfLine, CaretMove::LineEnd, false},
    MoveKey{QKeySequence::SelectEndOfLine, CaretMove::LineEnd, true},
    MoveKey{QKeySequence::MoveToPreviousLine, CaretMove::Up, false},
    MoveKey{QKeySequence::SelectPreviousLine, CaretMove::Up, true},
    MoveKey{QKeySequence::MoveToNextLine, CaretMove::Down, false},
    MoveKey{QKeySequence::SelectNextLine, CaretMove::Down, true},
    MoveKey{QKeySequence::MoveToPreviousPage, CaretMove::PageUp, false},
    MoveKey{QKeySequence::SelectPreviousPage, CaretMove::PageUp, true},
    MoveKey{QKeySequence::MoveToNextPage, CaretMove::PageDown, false},
    MoveKey{QKeySequence::SelectNextPage, CaretMove::PageDown, true},
    MoveKey{QKeySequence::MoveToStartOfDocument, CaretMove::TextStart, false},
    MoveKey{QKeySequence::SelectStartOfDocument, CaretMove::TextStart, true},
    MoveKey{QKeySequence::MoveToEndOfDocument, CaretMove::TextEnd, false},
    MoveKey{QKeySequence::SelectEndOfDocument, CaretMove::TextEnd, true},
};

struct EditKey {
    QKeySequence::StandardKey key;
    KeyAction::Kind kind;
};

// Two bindings lead to the same line break, so both insert the same bytes.
constexpr std::array kEditKeys = {
    EditKey{QKeySequence::Undo, KeyAction::Kind::Undo},
    EditKey{QKeySequence::Redo, KeyAction::Kind::Redo},
    EditKey{QKeySequence::Cut, KeyAction::Kind::Cut},
    EditKey{QKeySequence::Copy, KeyAction::Kind::Copy},
    EditKey{QKeySequence::Paste, KeyAction::Kind::Paste},
    EditKey{QKeySequence::Delete, KeyAction::Kind::Delete},
    EditKey{QKeySequence::DeleteStartOfWord, KeyAction::Kind::DeleteWordBack},
    EditKey{QKeySequence::DeleteEndOfWord, KeyAction::Kind::DeleteWordForward},
    EditKey{QKeySequence::InsertParagraphSeparator, KeyAction::Kind::LineBreak},
    EditKey{QKeySequence::InsertLineSeparator, KeyAction::Kind::LineBreak},
};

[[nodiscard]] KeyAction of(KeyAction::Kind kind) {
    KeyAction action;
    action.kind = kind;
    return action;
}

} // namespace

// The first match wins, and the platform's bindings go before the keys named below: a Ctrl+Y that
// the platform binds to something in the tables keeps that meaning. Shift+Left, where it is bound
// to selecting the previous character, gives a move to the left with `extend` set.
KeyAction keyActionOf(const QKeyEvent& event) {
    for (const MoveKey& key : kMoveKeys)
        if (event.matches(key.key)) {
            KeyAction action = of(KeyAction::Kind::Move);
            action.move = key.move;
            action.extend = key.extend;
            return action;
        }
    for (const EditKey& key : kEditKeys)
        if (event.matches(key.key))
            return of(key.kind);
    // Without the keypad flag, a key on the keypad passes the modifier tests below like its twin
    // on the main block.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Y redoes too, as on the platform whose edit fields the panes follow.
    if (event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
        return of(KeyAction::Kind::Redo);
    // Shift is allowed, so a Backspace struck while typing capitals still deletes.
    if (event.key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == 0)
        return of(KeyAction::Kind::Backspace);
    // Tab gives no action, so press() returns false and the caller can use the key otherwise.
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return {};
    const QString text = event.text();
    // Ctrl and Alt chords are shortcuts, not characters; AltGr arrives without them.
    const bool chord =
        (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    // Only the first character is tested, as a whole code point, so one made of two UTF-16 units
    // is judged correctly. The test for empty text must come before front().
    if (!chord && !text.isEmpty() && QChar::isPrint(text.toUcs4().front())) {
        KeyAction action = of(KeyAction::Kind::Type);
        action.typed = text;
        return action;
    }
    return {};
}

namespace {

// These moves need more than one line, so a one-line text leaves their keys to its surroundings.
[[nodiscard]] bool isVertical(CaretMove move) {
    return move == CaretMove::Up || move == CaretMove::Down || move == CaretMove::PageUp ||
           move == CaretMove::PageDown;
}

} // namespace

// A text of several lines takes any action but None. A one-line text also turns down line breaks
// and vertical moves: for an Up key press() returns false there and changes nothing.
bool KeyController::handles(const KeyAction& action) const {
    if (action.kind == KeyAction::Kind::None)
        return false;
    if (view_.pageLines() > 0)
        return true;
    return action.kind != KeyAction::Kind::LineBreak &&
           !(action.kind == KeyAction::Kind::Move && isVertical(action.move));
}

// Decides exactly as press() does but changes nothing, so the two cannot disagree about a key.
bool KeyController::isOwnKey(const QKeyEvent& event) const {
    return handles(keyActionOf(event));
}

bool KeyController::press(const QKeyEvent& event) {
    const KeyAction action = keyActionOf(event);
    if (!handles(action))
        return false;
    // What run() returns is dropped: a key that the text handles counts as used even when it
    // changed nothing, such as Undo with nothing to undo.
    const auto edit = [this](auto change) { edits_.run(change); };
    switch (action.kind) {
    case KeyAction::Kind::None:
        return false;
    case KeyAction::Kind::Move: {
        CaretMove move = action.move;
        // The one line's start and end are the text's.
        if (view_.pageLines() == 0 && move == CaretMove::LineStart)
            move = CaretMove::TextStart;
        if (view_.pageLines() == 0 && move == CaretMove::LineEnd)
            move = CaretMove::TextEnd;
        // The bytes stay as they are, so the edit runner is not needed and an offered primary
        // selection remains readable.
        view_.editable().move(move, action.extend, view_.pageLines());
        // Only texts of several lines get here with a page move, as handles() has turned it down
        // for the others. The view scrolls its page before it hears of the caret's new place.
        if (move == CaretMove::PageUp || move == CaretMove::PageDown)
            view_.scrollPage(move == CaretMove::PageDown);
        view_.caretMoved();
        // A plain move offers nothing, so what was offered before can still be pasted.
        if (action.extend)
            primary_.offer();
        break;
    }
    case KeyAction::Kind::Type: {
        // The characters become bytes in the view's own encoding before the edit starts.
        const AnsiText bytes = view_.codec().fromText(action.typed);
        edit([&bytes](PaneText& text) { return text.type(bytes); });
        break;
    }
    case KeyAction::Kind::LineBreak:
        // A line break is two bytes, carriage return and line feed.
        edit([](PaneText& text) { return text.type("\r\n"); });
        break;
    case KeyAction::Kind::Backspace:
        edit([](PaneText& text) { return text.backspace(); });
        break;
    case KeyAction::Kind::Delete:
        edit([](PaneText& text) { return text.deleteForward(); });
        break;
    case KeyAction::Kind::DeleteWordBack:
        edit([](PaneText& text) { return text.deleteWordBack(); });
        break;
    case KeyAction::Kind::DeleteWordForward:
        edit([](PaneText& text) { return text.deleteWordForward(); });
        break;
    case KeyAction::Kind::Undo:
        // Undo and redo change the bytes as typing does, so they also have to go through the
        // runner, which stores the offered selection first and tells the view afterwards.
        edit([](PaneText& text) { return text.undo(); });
        break;
    case KeyAction::Kind::Redo:
        edit([](PaneText& text) { return text.redo(); });
        break;
    case KeyAction::Kind::Cut:
        // The clipboard controller calls the runner itself, so cut and paste are not wrapped in
        // `edit`, which would run one edit inside another.
        clipboard_.cut();
        break;
    case KeyAction::Kind::Copy:
        clipboard_.copy();
        break;
    case KeyAction::Kind::Paste:
        clipboard_.paste();
        break;
    }
    return true;
}

} // namespace vexlora::ui
