#include "ui/text_field/text_pane.hpp"

#include <QContextMenuEvent>
#include <QScrollBar>

#include <algorithm>
#include <type_traits>

namespace vexlora::ui {

namespace {

// Up to this many lines a change of the program's reached are measured at once.
constexpr std::size_t kMeasuredLines = 4096;

[[nodiscard]] bool isMouseEvent(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::ContextMenu:
        return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Mouse;
    default:
        return false;
    }
}

} // namespace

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

TextPane::Place TextPane::placeShown() const {
    return {firstVisibleLine(), horizontalScrollBar()->value()};
}

void TextPane::shownAnew(Place place, std::size_t first, std::size_t last, bool countChanged) {
    // A rewrite to the bottom, or of the whole text, may have left every line
    // narrower than the widest before it.
    if (last == kAllBelow || (first == 0 && last + 1 >= text_.lineCount()))
        measureAnew();
    // The others are measured as they come into view.
    measureLines(first, std::min(last, first + kMeasuredLines));
    text_.select(0, 0);
    linesReplaced(first, last, countChanged);
    scrollToLine(place.line);
    horizontalScrollBar()->setValue(place.column);
    updateSelection();
    announceReplacement();
}

void TextPane::showAgain() {
    controllers_.textWillChange();
    shownAnew(placeShown(), 0, 0, false);
}

void TextPane::showBytes(TextMemory bytes) {
    // Only the lines between the common head and tail of the two texts are indexed anew.
    const GapBuffer& now = text_.bytes();
    const std::size_t head = now.commonPrefix(bytes.view());
    if (head == now.size() && head == bytes.size()) {
        showAgain();
        return;
    }
    controllers_.textWillChange();
    const std::size_t tail = now.commonSuffix(bytes.view(), head);
    const std::size_t removed = now.size() - head - tail;
    const std::size_t inserted = bytes.size() - head - tail;
    const Place place = placeShown();
    const std::size_t lines = text_.lineCount();
    (void)text_.setText(std::move(bytes), head, removed, inserted);
    shownAnew(place, text_.lineOf(head), text_.lineOf(head + inserted), text_.lineCount() != lines);
}

void TextPane::replaceBytes(std::size_t pos, std::size_t removed, std::string_view inserted) {
    controllers_.textWillChange();
    const Place place = placeShown();
    const std::size_t lines = text_.lineCount();
    text_.replaceText(pos, removed, inserted);
    shownAnew(place, text_.lineOf(pos), text_.lineOf(pos + inserted.size()),
              text_.lineCount() != lines);
}

void TextPane::take(PaneText&& text, bool keepPlace) noexcept {
    const Place place = keepPlace ? placeShown() : Place{};
    try {
        controllers_.textWillChange();
    } catch (const std::bad_alloc&) {
        // What was offered as the primary selection cannot be kept: it offers nothing.
    }
    text_ = std::move(text);
    text_.select(0, 0);
    try {
        textReplaced();
        scrollToLine(place.line);
        horizontalScrollBar()->setValue(place.column);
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
    const std::size_t lines = text_.lineCount();
    try {
        controllers_.textWillChange();
        if (!text_.takeBack())
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    const PaneText::Change& change = text_.lastChange();
    linesReplaced(text_.lineOf(change.pos), text_.lineOf(change.pos + change.inserted),
                  text_.lineCount() != lines);
    caretMoved();
    announceReplacement();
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
    // The text takes the mouse in its viewport only: what reaches the pane itself
    // comes from around the text, such as a click on a disabled scroll bar.
    if (isMouseEvent(*event))
        return PaneView::event(event);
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
