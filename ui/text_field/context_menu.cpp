/*
 * Builds a text's context menu, shows it and waits until it closes. What can be undone, redone,
 * cut or copied is read from the text once, before the menu opens, while the caller has already
 * found out whether a paste is possible. A chosen entry calls the controllers, which do the work.
 */
#include "ui/text_field/context_menu.hpp"

#include "ui/text_field/text_controllers.hpp"
#include "ui/text_field/text_view.hpp"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace vexlora::ui {

void showContextMenu(TextView& view, TextControllers& controllers, bool canPaste, MenuTexts texts,
                     QPoint globalPos) {
    // The English text is also the key of the translation, so changing a letter or an ampersand
    // loses the translated name. A menu shows what follows the tab in its shortcut column:
    // "&Undo", a tab and "Ctrl+Z", where that is the platform's key.
    const auto label = [texts](const char* text, QKeySequence::StandardKey key) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        const QString name = QCoreApplication::translate(texts.context, text);
        return shortcut.isEmpty() || !texts.withShortcuts ? name : name + u'\t' + shortcut;
    };
    const PaneText& text = view.shown();
    const bool selected = text.hasSelection();
    TextControllers* edits = &controllers;
    QMenu menu(&view.widget());
    menu.addAction(label("&Undo", QKeySequence::Undo), [edits] { edits->undo(); })
        ->setEnabled(text.canUndo());
    menu.addAction(label("&Redo", QKeySequence::Redo), [edits] { edits->redo(); })
        ->setEnabled(text.canRedo());
    menu.addSeparator();
    menu.addAction(label("Cu&t", QKeySequence::Cut), [edits] { edits->cut(); })
        ->setEnabled(selected);
    menu.addAction(label("&Copy", QKeySequence::Copy), [edits] { edits->copy(); })
        ->setEnabled(selected);
    menu.addAction(label("&Paste", QKeySequence::Paste), [edits] { edits->paste(); })
        ->setEnabled(canPaste);
    // Named without label(), so this entry shows no shortcut even when the others do.
    menu.addAction(QCoreApplication::translate(texts.context, "Delete"),
                   [edits] { edits->deleteSelection(); })
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(label("Select All", QKeySequence::SelectAll), [edits] { edits->selectAll(); })
        ->setEnabled(text.size() > 0);
    // exec() returns only once the menu has closed, so the local menu and the controllers its
    // entries point to outlive the choice.
    menu.exec(globalPos);
}

} // namespace vexlora::ui
