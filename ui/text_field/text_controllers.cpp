#include "ui/text_field/text_controllers.hpp"

#include "ui/text_field/text_view.hpp"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace vexlora::ui {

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
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        break;
    default:
        return false;
    }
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
    const AnsiText bytes = view_.codec().fromText(text);
    edits_.run([&bytes](PaneText& edited) { return edited.insert(bytes); });
}

void TextControllers::showContextMenu(QPoint globalPos) {
    // The entries and texts of Qt's own text fields, so that Qt's translations name them.
    const auto label = [this](const char* text, QKeySequence::StandardKey key) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        const QString name = QCoreApplication::translate(menuTexts_.context, text);
        return shortcut.isEmpty() || !menuTexts_.withShortcuts ? name : name + u'\t' + shortcut;
    };
    const PaneText& text = view_.shown();
    const bool selected = text.hasSelection();
    QMenu menu(&view_.widget());
    menu.addAction(label("&Undo", QKeySequence::Undo), [this] { undo(); })
        ->setEnabled(text.canUndo());
    menu.addAction(label("&Redo", QKeySequence::Redo), [this] { redo(); })
        ->setEnabled(text.canRedo());
    menu.addSeparator();
    menu.addAction(label("Cu&t", QKeySequence::Cut), [this] { cut(); })->setEnabled(selected);
    menu.addAction(label("&Copy", QKeySequence::Copy), [this] { copy(); })->setEnabled(selected);
    menu.addAction(label("&Paste", QKeySequence::Paste), [this] { paste(); })
        ->setEnabled(clipboard_.canPaste());
    menu.addAction(QCoreApplication::translate(menuTexts_.context, "Delete"),
                   [this] { deleteSelection(); })
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(label("Select All", QKeySequence::SelectAll), [this] { selectAll(); })
        ->setEnabled(text.size() > 0);
    menu.exec(globalPos);
}

} // namespace vexlora::ui
