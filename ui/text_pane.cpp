#include "text_pane.hpp"

#include "ansi_qstring.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace vexlora::ui {

TextPane::TextPane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(this, &QPlainTextEdit::textChanged, this, &TextPane::edited);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!settingText_)
            lastShownValid_ = false;
    });
}

AnsiText TextPane::bytes() const { return fromPaneString(document()->toRawText()); }

void TextPane::setBytes(std::string_view bytes) {
    const QSignalBlocker blocker(this);
    lastShownValid_ = false;
    setPlainText(toPaneString(bytes));
}

void TextPane::showBytes(std::string_view bytes) {
    const int line = firstVisibleLine();
    replaceText(toPaneString(bytes));
    scrollToLine(line);
}

void TextPane::replaceText(const QString& shown) {
    const QString old = lastShownValid_ ? lastShown_ : document()->toRawText();
    const auto* oldBegin = reinterpret_cast<const char16_t*>(old.constData());
    const auto* oldEnd = oldBegin + old.size();
    const auto* newBegin = reinterpret_cast<const char16_t*>(shown.constData());
    const auto* newEnd = newBegin + shown.size();
    const auto common = std::min(old.size(), shown.size());
    const qsizetype prefix = std::mismatch(oldBegin, oldBegin + common, newBegin).first - oldBegin;
    if (prefix == old.size() && prefix == shown.size())
        return;
    // Equal tails, never reaching back into the equal head.
    const auto oldTail = std::make_reverse_iterator(oldEnd);
    const auto newTail = std::make_reverse_iterator(newEnd);
    const qsizetype suffix =
        std::mismatch(oldTail, oldTail + (common - prefix), newTail).first - oldTail;
    const QSignalBlocker blocker(this);
    settingText_ = true;
    if (prefix == 0 && suffix == 0) {
        setPlainText(shown);
    } else {
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(prefix));
        cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
        cursor.insertText(shown.mid(prefix, shown.size() - prefix - suffix));
    }
    settingText_ = false;
    lastShown_ = shown;
    lastShownValid_ = true;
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
