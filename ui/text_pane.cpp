#include "text_pane.hpp"

#include "ansi_qstring.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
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
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!settingText_)
            lastShownValid_ = false;
    });
}

AnsiText TextPane::bytes() const {
    if (lastShownValid_)
        return lastShown_;
    return fromPaneString(document()->toRawText());
}

void TextPane::remember(AnsiText bytes) {
    // A NUL never reaches the document, so such bytes are not what it holds.
    lastShownValid_ = bytes.find('\0') == AnsiText::npos;
    lastShown_ = lastShownValid_ ? std::move(bytes) : AnsiText();
}

void TextPane::setBytes(AnsiText bytes) {
    const QSignalBlocker blocker(this);
    settingText_ = true;
    setPlainText(toPaneString(bytes));
    settingText_ = false;
    remember(std::move(bytes));
}

void TextPane::showBytes(AnsiText bytes) {
    const int line = firstVisibleLine();
    if (!lastShownValid_)
        lastShown_ = this->bytes();
    replaceBytes(lastShown_, bytes);
    remember(std::move(bytes));
    scrollToLine(line);
}

void TextPane::replaceBytes(std::string_view old, std::string_view now) {
    const std::size_t common = std::min(old.size(), now.size());
    std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(old.begin(), old.begin() + common, now.begin()).first - old.begin());
    if (prefix == old.size() && prefix == now.size())
        return;
    // Equal tails, never reaching back into the equal head.
    std::size_t suffix = static_cast<std::size_t>(
        std::mismatch(old.rbegin(), old.rbegin() + (common - prefix), now.rbegin()).first -
        old.rbegin());
    // A CR LF pair is one character of the pane: neither cut may fall inside one.
    if (prefix > 0 && old[prefix - 1] == '\r')
        --prefix;
    if (suffix > 0 && old[old.size() - suffix] == '\n')
        --suffix;
    const QSignalBlocker blocker(this);
    settingText_ = true;
    if (prefix == 0 && suffix == 0) {
        setPlainText(toPaneString(now));
    } else {
        const qsizetype start = paneLength(old.substr(0, prefix));
        const qsizetype removed = paneLength(old.substr(prefix, old.size() - prefix - suffix));
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(start + removed), QTextCursor::KeepAnchor);
        cursor.insertText(toPaneString(now.substr(prefix, now.size() - prefix - suffix)));
    }
    settingText_ = false;
}

// Lines never wrap, so the scroll bar counts lines.
int TextPane::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

void TextPane::scrollToLine(int line) {
    verticalScrollBar()->setValue(line);
}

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
