#include "text_pane.hpp"

#include "ansi_qstring.hpp"
#include "line_folding.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vexlora::ui {
namespace {

constexpr QChar kParagraphSeparator(0x2029);
// Marks a block whose break before it is soft.
constexpr int kAfterSoftBreak = QTextFormat::UserProperty + 1;
// No pane holds a NUL, and the bytes of a pane's text skip it: it blanks soft breaks.
constexpr QChar kBlanked(0);

} // namespace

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

bool TextPane::startsAfterSoftBreak(const QTextBlock& block) {
    return block.isValid() && block.previous().isValid() &&
           block.blockFormat().boolProperty(kAfterSoftBreak);
}

AnsiText TextPane::bytes() const {
    return lastShownValid_ ? lastShown_ : documentBytes();
}

AnsiText TextPane::documentBytes() const {
    QString raw = document()->toRawText();
    if (mayHoldSoftBreaks_)
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            if (startsAfterSoftBreak(block))
                raw[block.position() - 1] = kBlanked;
    return fromPaneString(raw);
}

void TextPane::remember(AnsiText bytes) {
    // A NUL never reaches the document, so such bytes are not what it holds.
    lastShownValid_ = bytes.find('\0') == AnsiText::npos;
    lastShown_ = lastShownValid_ ? std::move(bytes) : AnsiText();
}

void TextPane::setBytes(AnsiText bytes) {
    const QSignalBlocker blocker(this);
    settingText_ = true;
    showWhole(toPaneString(bytes));
    settingText_ = false;
    remember(std::move(bytes));
}

void TextPane::showWhole(QString shown) {
    const FoldedText folded = foldLines(std::move(shown));
    setPlainText(folded.text);
    mayHoldSoftBreaks_ = false;
    markBreaks(document()->begin(), false, folded.softBreaks);
    // The text starts a fresh history, as setPlainText's own does.
    document()->clearUndoRedoStacks();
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
        showWhole(toPaneString(now));
    } else {
        const qsizetype start = paneLength(old.substr(0, prefix));
        const qsizetype removed = paneLength(old.substr(prefix, old.size() - prefix - suffix));
        replaceFolded(documentPosition(start), documentPosition(start + removed),
                      toPaneString(now.substr(prefix, now.size() - prefix - suffix)));
    }
    settingText_ = false;
}

void TextPane::replaceFolded(int from, int to, QString shown) {
    // The touched blocks are replaced whole, so that they can be folded anew.
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    const int start = first.position();
    const QString left = first.text().left(from - start);
    const QString right = last.text().mid(to - last.position());
    // Reserved whole: a prepend would grow the text by far more than it needs.
    QString whole;
    whole.reserve(left.size() + shown.size() + right.size());
    whole.append(left).append(shown).append(right);
    shown = QString();
    const FoldedText folded = foldLines(std::move(whole));
    const bool firstAfterSoftBreak = startsAfterSoftBreak(first);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(folded.text);
    // The merged first block may have kept the format of a block it swallowed.
    markBreaks(document()->findBlock(start), firstAfterSoftBreak, folded.softBreaks);
    cursor.endEditBlock();
}

void TextPane::markBreaks(QTextBlock block, bool firstAfterSoftBreak,
                          const std::vector<bool>& softBreaks) {
    // The blocks the text made copied the format of the block it went into.
    const bool inherited = block.blockFormat().boolProperty(kAfterSoftBreak);
    const bool anySoft = firstAfterSoftBreak ||
                         std::find(softBreaks.begin(), softBreaks.end(), true) != softBreaks.end();
    if (!inherited && !anySoft)
        return; // every block is as it should be
    mayHoldSoftBreaks_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const auto mark = [&cursor](const QTextBlock& marked, bool soft) {
        QTextBlockFormat format = marked.blockFormat();
        if (format.boolProperty(kAfterSoftBreak) == soft)
            return;
        if (soft)
            format.setProperty(kAfterSoftBreak, true);
        else
            format.clearProperty(kAfterSoftBreak);
        cursor.setPosition(marked.position());
        cursor.setBlockFormat(format);
    };
    mark(block, firstAfterSoftBreak);
    for (const bool soft : softBreaks) {
        block = block.next();
        if (soft != inherited)
            mark(block, soft);
    }
    cursor.endEditBlock();
}

int TextPane::documentPosition(qsizetype index) const {
    if (!mayHoldSoftBreaks_)
        return static_cast<int>(index);
    qsizetype soft = 0;
    for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next()) {
        const bool afterSoftBreak = startsAfterSoftBreak(block);
        const qsizetype startIndex = block.position() - soft - (afterSoftBreak ? 1 : 0);
        if (startIndex > index || (afterSoftBreak && startIndex == index))
            break;
        soft += afterSoftBreak ? 1 : 0;
    }
    return static_cast<int>(index + soft);
}

int TextPane::pastSoftBreaks(int position) const {
    QTextBlock block = document()->findBlock(position);
    while (position == block.position() + block.length() - 1 &&
           startsAfterSoftBreak(block.next())) {
        block = block.next();
        position = block.position();
    }
    return position;
}

int TextPane::beforeSoftBreaks(int position) const {
    QTextBlock block = document()->findBlock(position);
    while (position == block.position() && startsAfterSoftBreak(block)) {
        block = block.previous();
        position = block.position() + block.length() - 1;
    }
    return position;
}

// Lines never wrap, so the scroll bar counts lines.
int TextPane::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

void TextPane::scrollToLine(int line) {
    verticalScrollBar()->setValue(line);
}

std::optional<unsigned char> TextPane::byteAtCaret() const {
    // Right of a soft break stands the first character of the next piece.
    const int start = pastSoftBreaks(textCursor().selectionStart());
    // The document always ends with one block separator the text lacks.
    if (start >= document()->characterCount() - 1)
        return std::nullopt;
    return byteOfPaneChar(document()->characterAt(start).unicode());
}

QMimeData* TextPane::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    QString shown = cursor.selectedText();
    if (mayHoldSoftBreaks_) {
        const int from = cursor.selectionStart();
        for (QTextBlock block = document()->findBlock(from).next();
             block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next())
            if (startsAfterSoftBreak(block))
                shown[block.position() - 1 - from] = kBlanked;
        shown.remove(kBlanked);
    }
    auto* mime = new QMimeData;
    mime->setText(toClipboardString(shown));
    return mime;
}

void TextPane::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        insertWithRealBreaks(fromClipboardString(source->text()));
}

void TextPane::insertWithRealBreaks(QStringView shown) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (qsizetype at = 0;;) {
        const qsizetype found = shown.indexOf(kParagraphSeparator, at);
        cursor.insertText(shown.mid(at, found < 0 ? -1 : found - at).toString());
        if (found < 0)
            break;
        // A new block copies the format of the one it splits: a line break is never soft.
        QTextBlockFormat format = cursor.blockFormat();
        format.clearProperty(kAfterSoftBreak);
        cursor.insertBlock(format);
        at = found + 1;
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextPane::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const bool plainKey = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        insertWithRealBreaks(QStringView(&kParagraphSeparator, 1));
    } else if (!cursor.hasSelection() && event->key() == Qt::Key_Backspace && plainKey &&
               startsAfterSoftBreak(cursor.block()) && cursor.atBlockStart()) {
        // The user sees one line: Backspace takes the character before the soft break.
        cursor.setPosition(beforeSoftBreaks(cursor.position()));
        cursor.deletePreviousChar();
        setTextCursor(cursor);
    } else if (!cursor.hasSelection() && event->matches(QKeySequence::Delete) &&
               startsAfterSoftBreak(cursor.block().next()) && cursor.atBlockEnd()) {
        cursor.setPosition(pastSoftBreaks(cursor.position()));
        cursor.deleteChar();
        setTextCursor(cursor);
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
}

} // namespace vexlora::ui
