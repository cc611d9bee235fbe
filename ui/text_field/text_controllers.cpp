/*
 * Routes a text widget's events to the controller in charge of them, and offers the menus' edit
 * requests as methods. Requests that change the text through this class run as functions handed to
 * the shared EditRunner, while the clipboard requests go to their own controller. handle() returns
 * false for what is not the text's own, so the widget can pass it to its base class.
 */
#include "ui/text_field/text_controllers.hpp"

#include "ui/text_field/text_view.hpp"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vexlora::ui {

// Controllers are handed others built before them, so the members must stay declared in this
// order, which is the order of construction.
TextControllers::TextControllers(TextView& view, MenuTexts menuTexts)
    : view_(view), menuTexts_(menuTexts), primary_(view), edits_(view, primary_),
      clipboard_(view, edits_), keys_(view, edits_, clipboard_, primary_),
      mouse_(view, clipboard_, primary_), inputMethod_(view, edits_) {}

bool TextControllers::handle(QEvent* event, QPoint offset) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The text's own keys win over the window's shortcuts, as in any text field.
        if (!keys_.isOwnKey(*static_cast<QKeyEvent*>(event)))
            return false;
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // triggering a shortcut.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (!keys_.press(*static_cast<QKeyEvent*>(event)))
            return false;
        event->accept();
        return true;
    case QEvent::InputMethod:
        inputMethod_.event(*static_cast<QInputMethodEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        mouse_.handle(*static_cast<QMouseEvent*>(event), offset);
        break;
    case QEvent::ContextMenu:
        showContextMenu(view_, *this, clipboard_.canPaste(), menuTexts_,
                        static_cast<QContextMenuEvent*>(event)->globalPos());
        break;
    default:
        return false;
    }
    // Input method, mouse and context menu events end here and count as handled, whatever their
    // controller did.
    event->accept();
    return true;
}

QVariant TextControllers::inputMethodQuery(Qt::InputMethodQuery query) const {
    return inputMethod_.query(query);
}

void TextControllers::cut() {
    clipboard_.cut();
}

void TextControllers::copy() const {
    clipboard_.copy();
}

void TextControllers::paste() {
    clipboard_.paste();
}

void TextControllers::selectAll() {
    // No byte changes, so this bypasses the runner; the selection must be set before the view and
    // the primary selection are told.
    view_.editable().selectAll();
    view_.caretMoved();
    primary_.offer();
}

void TextControllers::undo() {
    edits_.run([](PaneText& text) { return text.undo(); });
}

void TextControllers::redo() {
    edits_.run([](PaneText& text) { return text.redo(); });
}

void TextControllers::deleteSelection() {
    edits_.run([](PaneText& text) { return text.deleteSelection(); });
}

void TextControllers::insertText(const QString& text) {
    // Converted before the edit starts. The lambda only refers to these bytes, so it must not
    // outlive this call.
    const AnsiText bytes = view_.codec().fromText(text);
    edits_.run([&bytes](PaneText& edited) { return edited.insert(bytes); });
}

} // namespace vexlora::ui
