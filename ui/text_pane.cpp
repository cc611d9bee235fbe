#include "text_pane.hpp"

#include "ansi_qstring.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vexlora::ui {

TextPane::TextPane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(this, &QPlainTextEdit::textChanged, this, &TextPane::edited);
}

AnsiText TextPane::bytes() const { return fromPaneString(document()->toRawText()); }

void TextPane::setBytes(std::string_view bytes) {
    const QSignalBlocker blocker(this);
    setPlainText(toPaneString(bytes));
}

void TextPane::showBytes(std::string_view bytes) {
    const int line = firstVisibleLine();
    replaceText(toPaneString(bytes));
    scrollToLine(line);
}

void TextPane::replaceText(const QString& shown) {
    const QString old = document()->toRawText();
    if (old == shown)
        return;
    const QSignalBlocker blocker(this);
    const qsizetype limit = std::min(old.size(), shown.size());
    qsizetype prefix = 0;
    while (prefix < limit && old[prefix] == shown[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           old[old.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
        ++suffix;
    if (prefix == 0 && suffix == 0) {
        setPlainText(shown);
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(shown.mid(prefix, shown.size() - prefix - suffix));
}

// Lines never wrap, so the scroll bar counts lines.
int TextPane::firstVisibleLine() const { return verticalScrollBar()->value(); }

void TextPane::scrollToLine(int line) { verticalScrollBar()->setValue(line); }

std::optional<unsigned char> TextPane::byteAtCaret() const {
    const int start = textCursor().selectionStart();
    // The document always ends with one block separator the text lacks.
    if (start >= document()->characterCount() - 1)
        return std::nullopt;
    return byteOfPaneChar(document()->characterAt(start).unicode());
}

QMimeData* TextPane::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    mime->setText(toClipboardString(textCursor().selectedText()));
    return mime;
}

void TextPane::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(fromClipboardString(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace vexlora::ui
