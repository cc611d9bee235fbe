#include "line_field.hpp"

#include "ansi_qstring.hpp"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <limits>

namespace vexlora::ui {
namespace {

// The line edit's own menu texts, so that Qt's translations of them apply.
QString qtText(const char* text) {
    return QCoreApplication::translate("QLineEdit", text);
}

} // namespace

LineField::LineField(QWidget* parent) : QLineEdit(parent), defaultPalette_(palette()) {
    // The default limit of 32767 characters would cut long entries.
    setMaxLength(std::numeric_limits<int>::max());
    setAcceptDrops(false);
}

AnsiText LineField::bytes() const {
    return fromCellString(text());
}

// textEdited, the only signal the program listens to, never fires for setText.
// A set text shows from its start, as a narrow cell would otherwise show its end.
void LineField::setBytes(std::string_view bytes) {
    setText(toCellString(bytes));
    setCursorPosition(0);
}

void LineField::copy() const {
    if (hasSelectedText() && echoMode() == Normal)
        QGuiApplication::clipboard()->setText(toClipboardString(selectedText()));
}

void LineField::cut() {
    if (!hasSelectedText() || isReadOnly() || echoMode() != Normal)
        return;
    copy();
    // Deleting the selection is an edit like typing, with its notification.
    del();
}

void LineField::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::Cut) {
        cut();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The line edit's standard menu calls its own cut and copy, so the field
// builds the same menu around its own.
void LineField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    menu.addAction(qtText("&Undo"), this, &QLineEdit::undo)->setEnabled(editable && isUndoAvailable());
    menu.addAction(qtText("&Redo"), this, &QLineEdit::redo)->setEnabled(editable && isRedoAvailable());
    menu.addSeparator();
    menu.addAction(qtText("Cu&t"), this, &LineField::cut)->setEnabled(editable && selected);
    menu.addAction(qtText("&Copy"), this, &LineField::copy)->setEnabled(selected);
    menu.addAction(qtText("&Paste"), this, &QLineEdit::paste)
        ->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(qtText("Delete"), this, &QLineEdit::del)->setEnabled(editable && selected);
    menu.addSeparator();
    menu.addAction(qtText("Select All"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    menu.exec(event->globalPos());
}

void LineField::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    if (!highlighted) {
        setPalette(defaultPalette_);
        return;
    }
    QPalette colours = defaultPalette_;
    colours.setColor(QPalette::Base, QColor(0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255));
    setPalette(colours);
}

} // namespace vexlora::ui
