#include "ui/text_field/text_pane.hpp"

#include <QScrollBar>

#include <type_traits>

namespace vexlora::ui {

static_assert(std::is_nothrow_move_assignable_v<PaneText>, "take() moves the text in");

TextPane::TextPane(QWidget* parent)
    : PaneView(parent), controllers_(*this, {"QWidgetTextControl", true}) {
    // Drops go on to the window, which loads the first dropped file.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

// ---- The program's side

void TextPane::setBytes(AnsiText bytes) {
    controllers_.textWillChange();
    text_.setText(std::move(bytes));
    text_.setCaret(0, false);
    textReplaced();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

TextMemory TextPane::showBytes(TextMemory bytes) {
    // Only the lines between the common head and tail of the two texts are indexed anew.
    const GapBuffer& now = text_.bytes();
    const std::size_t head = now.commonPrefix(bytes.view());
    if (head == now.size() && head == bytes.size()) {
        bytes.clear();
        return bytes;
    }
    controllers_.textWillChange();
    const std::size_t tail = now.commonSuffix(bytes.view(), head);
    const std::size_t removed = now.size() - head - tail;
    const std::size_t inserted = bytes.size() - head - tail;
    const int line = firstVisibleLine();
    const int column = horizontalScrollBar()->value();
    const std::size_t lines = text_.lineCount();
    TextMemory memory = text_.setText(std::move(bytes), head, removed, inserted);
    const std::size_t first = text_.lineOf(head);
    const std::size_t last = text_.lineOf(head + inserted);
    measureLines(first, last);
    linesReplaced(first, last, text_.lineCount() != lines);
    scrollToLine(line);
    horizontalScrollBar()->setValue(column);
    updateSelection();
    announceReplacement();
    return memory;
}

void TextPane::take(PaneText&& text, bool keepPlace) noexcept {
    const int line = firstVisibleLine();
    const int column = horizontalScrollBar()->value();
    const std::size_t caret = text_.caret();
    const std::size_t anchor = text_.anchor();
    try {
        controllers_.textWillChange();
    } catch (const std::bad_alloc&) {
        // What was offered as the primary selection cannot be kept: it offers nothing.
    }
    text_ = std::move(text);
    text_.select(keepPlace ? anchor : 0, keepPlace ? caret : 0);
    try {
        textReplaced();
        scrollToLine(keepPlace ? line : 0);
        horizontalScrollBar()->setValue(keepPlace ? column : 0);
    } catch (const std::bad_alloc&) {
        // Qt found no memory to schedule the repaint; the pane is drawn from the new
        // text at its next paint all the same.
    }
}

std::optional<unsigned char> TextPane::byteAtCaret() const {
    const std::size_t start = text_.selectionStart();
    if (start >= text_.size())
        return std::nullopt;
    return static_cast<unsigned char>(text_[start]);
}

void TextPane::setCaret(std::size_t pos, bool extend) {
    text_.setCaret(pos, extend);
    caretMoved();
}

void TextPane::select(std::size_t anchor, std::size_t caret) {
    text_.select(anchor, caret);
    caretMoved();
}

void TextPane::takeBackEdit() {
    try {
        controllers_.textWillChange();
        if (!text_.undo())
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    textReplaced();
    caretMoved();
}

// ---- Edit requests

void TextPane::cut() {
    controllers_.cut();
}

void TextPane::copy() const {
    controllers_.copy();
}

void TextPane::paste() {
    controllers_.paste();
}

void TextPane::insertText(const QString& text) {
    controllers_.insertText(text);
}

void TextPane::deleteSelection() {
    controllers_.deleteSelection();
}

void TextPane::selectAll() {
    controllers_.selectAll();
}

void TextPane::undo() {
    controllers_.undo();
}

void TextPane::redo() {
    controllers_.redo();
}

// ---- Events, handed to the controllers

bool TextPane::event(QEvent* event) {
    return controllers_.handle(event) || PaneView::event(event);
}

bool TextPane::viewportEvent(QEvent* event) {
    return controllers_.handle(event, viewport()->pos()) || PaneView::viewportEvent(event);
}

QVariant TextPane::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QVariant answer = controllers_.inputMethodQuery(query);
    return answer.isValid() ? answer : PaneView::inputMethodQuery(query);
}

} // namespace vexlora::ui
