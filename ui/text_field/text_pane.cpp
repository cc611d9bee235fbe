#include "ui/text_field/text_pane.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/clipboard_bytes.hpp"
#include "ui/text_field/pane_accessible.hpp"
#include "ui/text_field/pane_keys.hpp"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace vexlora::ui {
namespace {

// Room between the frame and the text, as a text field leaves it.
constexpr int kLeftMargin = 3;
constexpr int kTopMargin = 1;
// Lines longer than this are measured by their bytes alone when drawn: counting
// the columns of their TABs would cost more than a paint may take.
constexpr std::size_t kMeasuredLine = std::size_t{1} << 20;
constexpr int kDragScrollMs = 50;
constexpr std::size_t kToTheBottom = static_cast<std::size_t>(-1);

[[nodiscard]] int clampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QAbstractScrollArea(parent), glyphs_(paneFont(logicalDpiY())) {
    installPaneAccessibility();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Drops go on to the window, which loads the first dropped file.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setFont(paneFont(logicalDpiY()));

    blink_ = new QTimer(this);
    connect(blink_, &QTimer::timeout, this, [this] {
        caretLit_ = !caretLit_;
        viewport()->update(caretRect());
    });
    dragScroll_ = new QTimer(this);
    dragScroll_->setInterval(kDragScrollMs);
    connect(dragScroll_, &QTimer::timeout, this, [this] {
        text_.setCaret(positionAt(dragPoint_), true);
        caretMoved();
    });
    updateScrollBars();
}

// ---- The program's side

void TextPane::setBytes(AnsiText bytes) {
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
    const std::size_t tail = now.commonSuffix(bytes.view(), head);
    const std::size_t removed = now.size() - head - tail;
    const std::size_t inserted = bytes.size() - head - tail;
    const int line = firstVisibleLine();
    const int column = horizontalScrollBar()->value();
    const std::size_t lines = text_.lineCount();
    TextMemory memory = text_.setText(std::move(bytes), head, removed, inserted);
    const std::size_t first = text_.lineOf(head);
    const std::size_t last = text_.lineOf(head + inserted);
    for (std::size_t touched = first; touched <= last; ++touched)
        widest_ = std::max(widest_, text_.lineEnd(touched) - text_.lineStart(touched));
    preedit_.clear();
    updateScrollBars();
    scrollToLine(line);
    horizontalScrollBar()->setValue(column);
    // Lines below the change move only when the count of lines changed.
    updateLines(first, text_.lineCount() == lines ? last : kToTheBottom);
    updateSelection();
    announceChange();
    return memory;
}

void TextPane::take(PaneText&& text, bool keepPlace) noexcept {
    const int line = firstVisibleLine();
    const int column = horizontalScrollBar()->value();
    const std::size_t caret = text_.caret();
    const std::size_t anchor = text_.anchor();
    text_ = std::move(text);
    text_.select(keepPlace ? anchor : 0, keepPlace ? caret : 0);
    textReplaced();
    scrollToLine(keepPlace ? line : 0);
    horizontalScrollBar()->setValue(keepPlace ? column : 0);
}

void TextPane::textReplaced() {
    widest_ = text_.longestLine();
    preedit_.clear();
    updateScrollBars();
    viewport()->update();
    announceChange();
}

void TextPane::announceChange() {
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, QString(), QString());
        QAccessible::updateAccessibility(&event);
    }
}

void TextPane::updateLines(std::size_t first, std::size_t last) {
    const auto top = static_cast<std::size_t>(firstVisibleLine());
    const auto rows = static_cast<std::size_t>(visibleLines()) + 1;
    if (last < top || first > top + rows)
        return;
    const int from = static_cast<int>(std::max(first, top) - top);
    const int to = static_cast<int>(std::min(last, top + rows) - top);
    const int lineHeight = glyphs_.lineHeight();
    viewport()->update(QRect(0, kTopMargin + from * lineHeight, viewport()->width(),
                             (to - from + 1) * lineHeight));
}

void TextPane::updateSelection() {
    const std::size_t first = text_.lineOf(text_.selectionStart());
    const std::size_t last = text_.lineOf(text_.selectionEnd());
    updateLines(std::min(first, shownSelection_.first), std::max(last, shownSelection_.second));
    shownSelection_ = {first, last};
}

int TextPane::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

void TextPane::scrollToLine(int line) {
    verticalScrollBar()->setValue(line);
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

// ---- Edit requests

template <typename Edit> void TextPane::userEdit(Edit&& edit) {
    const std::size_t lines = text_.lineCount();
    bool changed = false;
    try {
        changed = edit();
    } catch (const std::bad_alloc&) {
        emit outOfMemory();
    } catch (const std::length_error&) {
        emit outOfMemory();
    }
    if (!changed)
        return;
    preedit_.clear();
    noteLineWidth(text_.lineOf(text_.caret()));
    updateScrollBars();
    const PaneText::Change& change = text_.lastChange();
    const std::size_t first = text_.lineOf(change.pos);
    // Lines below the edit move only when the count of lines changed.
    updateLines(first, text_.lineCount() == lines ? text_.lineOf(change.pos + change.inserted)
                                                  : kToTheBottom);
    caretMoved();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(
            this, clampToInt(change.pos), toPaneClipboardText(change.removedText),
            toPaneClipboardText(text_.bytes().copy(change.pos, change.pos + change.inserted)));
        QAccessible::updateAccessibility(&event);
    }
    emit edited();
}

void TextPane::copy() const {
    if (text_.hasSelection())
        QGuiApplication::clipboard()->setMimeData(
            new AnsiMimeData(text_.selectedText(), toPaneClipboardText));
}

void TextPane::cut() {
    if (!text_.hasSelection())
        return;
    copy();
    userEdit([this] { return text_.deleteSelection(); });
}

void TextPane::paste() {
    pasteFrom(false);
}

void TextPane::pasteFrom(bool primarySelection) {
    const QClipboard::Mode mode = primarySelection ? QClipboard::Selection : QClipboard::Clipboard;
    userEdit([this, mode] {
        const std::optional<AnsiText> bytes =
            pastedBytes(QGuiApplication::clipboard()->mimeData(mode), fromPaneClipboardText);
        return bytes && text_.insert(*bytes);
    });
}

void TextPane::insertText(const QString& text) {
    userEdit([this, &text] { return text_.insert(fromPaneClipboardText(text)); });
}

void TextPane::deleteSelection() {
    userEdit([this] { return text_.deleteSelection(); });
}

void TextPane::selectAll() {
    text_.selectAll();
    caretMoved();
    offerPrimarySelection();
}

void TextPane::undo() {
    userEdit([this] { return text_.undo(); });
}

void TextPane::takeBackEdit() {
    try {
        if (!text_.undo())
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    textReplaced();
    caretMoved();
}

void TextPane::redo() {
    userEdit([this] { return text_.redo(); });
}

// Other programs ask for the selection when they paste it; until then it costs nothing.
void TextPane::offerPrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !text_.hasSelection())
        return;
    QPointer<TextPane> self(this);
    const auto selected = [self] { return self ? self->text_.selectedText() : AnsiText(); };
    clipboard->setMimeData(new AnsiMimeData(selected, toPaneClipboardText), QClipboard::Selection);
}

// ---- Geometry

int TextPane::visibleLines() const {
    return std::max(1, (viewport()->height() - kTopMargin) / glyphs_.lineHeight());
}

qreal TextPane::columnX(std::size_t column) const {
    return kLeftMargin - horizontalScrollBar()->value() +
           static_cast<qreal>(column) * glyphs_.columnWidth();
}

std::size_t TextPane::positionAt(QPoint point) const {
    const auto row = static_cast<long>(
        std::floor(static_cast<double>(point.y() - kTopMargin) / glyphs_.lineHeight()));
    const long line = std::clamp<long>(static_cast<long>(firstVisibleLine()) + row, 0,
                                       static_cast<long>(text_.lineCount()) - 1);
    const qreal x = point.x() - kLeftMargin + horizontalScrollBar()->value();
    const auto column =
        static_cast<std::size_t>(std::max<qreal>(0, std::round(x / glyphs_.columnWidth())));
    return text_.positionAtColumn(static_cast<std::size_t>(line), column);
}

QRect TextPane::characterRect(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    // Rows far out of view are drawn nowhere; one row beyond either edge is as good.
    const long row = std::clamp<long>(static_cast<long>(text_.lineOf(pos)) - firstVisibleLine(), -1,
                                      visibleLines() + 1);
    const int x = static_cast<int>(std::floor(columnX(text_.columnOf(pos))));
    const int top = kTopMargin + static_cast<int>(row) * glyphs_.lineHeight();
    return QRect(x, top, static_cast<int>(std::ceil(glyphs_.columnWidth())), glyphs_.lineHeight())
        .translated(viewport()->pos());
}

std::size_t TextPane::positionAtPoint(QPoint point) const {
    return positionAt(point - viewport()->pos());
}

QRect TextPane::caretRect() const {
    const QRect at = characterRect(text_.caret()).translated(-viewport()->pos());
    return QRect(at.left() - 1, at.top(), 3, at.height());
}

void TextPane::noteLineWidth(std::size_t line) {
    const std::size_t bytes = text_.lineEnd(line) - text_.lineStart(line);
    const std::size_t width = bytes < kMeasuredLine ? text_.lineWidth(line) : bytes;
    if (width > widest_) {
        widest_ = width;
        updateScrollBars();
    }
}

void TextPane::updateScrollBars() {
    // A scroll bar repaints itself, and what lies behind it, on every setting.
    const auto set = [](QScrollBar* bar, int maximum, int page, int step) {
        if (bar->maximum() != maximum || bar->minimum() != 0)
            bar->setRange(0, maximum);
        if (bar->pageStep() != page)
            bar->setPageStep(page);
        if (bar->singleStep() != step)
            bar->setSingleStep(step);
    };
    const int lines = visibleLines();
    set(verticalScrollBar(), std::max(0, clampToInt(text_.lineCount()) - lines), lines, 1);
    // Room for the caret after the widest line, in steps of 16 columns: a line that
    // grows as the user types then changes the scroll bar only now and then.
    const std::size_t columns = (widest_ + 16) / 16 * 16;
    const qreal textWidth = static_cast<qreal>(columns) * glyphs_.columnWidth() + kLeftMargin;
    const int room = viewport()->width();
    set(horizontalScrollBar(),
        std::max(0, static_cast<int>(std::min<qreal>(std::ceil(textWidth) - room, INT_MAX))), room,
        std::max(1, static_cast<int>(glyphs_.columnWidth())));
}

void TextPane::ensureCaretVisible() {
    const std::size_t line = text_.lineOf(text_.caret());
    const int first = firstVisibleLine();
    if (line < static_cast<std::size_t>(first))
        scrollToLine(clampToInt(line));
    else if (line >= static_cast<std::size_t>(first) + static_cast<std::size_t>(visibleLines()))
        scrollToLine(clampToInt(line - static_cast<std::size_t>(visibleLines()) + 1));
    const std::size_t column = text_.columnOf(text_.caret());
    if (column > widest_) {
        widest_ = column;
        updateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const qreal x = static_cast<qreal>(column) * glyphs_.columnWidth();
    const int room = viewport()->width() - kLeftMargin - static_cast<int>(glyphs_.columnWidth());
    if (x < horizontal->value())
        horizontal->setValue(static_cast<int>(x) - room / 4);
    else if (x > horizontal->value() + room)
        horizontal->setValue(static_cast<int>(x) - room + room / 4);
}

void TextPane::lightCaret() {
    caretLit_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_->start(flash / 2);
    updateSelection();
}

void TextPane::caretMoved() {
    ensureCaretVisible();
    lightCaret();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, clampToInt(text_.caret()));
        QAccessible::updateAccessibility(&event);
    }
}

// ---- Drawing

void TextPane::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.base());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const LineColours lineColours{colours.color(group, QPalette::Text),
                                  colours.color(group, QPalette::HighlightedText),
                                  colours.color(group, QPalette::Highlight),
                                  QColor(0xFF, 0xDD, 0xA8), QColor(0x6B, 0x34, 0x00)};
    const int lineHeight = glyphs_.lineHeight();
    const qreal columnWidth = glyphs_.columnWidth();
    const int scrolled = horizontalScrollBar()->value();
    const auto firstColumn = static_cast<std::size_t>(std::max(0, scrolled) / columnWidth);
    const auto lastColumn =
        static_cast<std::size_t>((scrolled + viewport()->width()) / columnWidth) + 1;
    const std::size_t selectionStart = text_.selectionStart();
    const std::size_t selectionEnd = text_.selectionEnd();
    std::string visible;
    const auto first = static_cast<std::size_t>(firstVisibleLine());
    const std::size_t count = text_.lineCount();
    for (std::size_t line = first, top = kTopMargin;
         line < count && top < static_cast<std::size_t>(viewport()->height());
         ++line, top += static_cast<std::size_t>(lineHeight)) {
        const std::size_t start = text_.lineStart(line);
        const std::size_t end = text_.lineEnd(line);
        // The line's bytes from the first visible column on, as many as could show.
        const std::size_t from = text_.positionAtColumn(line, firstColumn);
        const std::size_t fromColumn = text_.columnOf(from);
        const std::size_t to =
            std::min(end, from + (lastColumn + 1 - std::min(fromColumn, lastColumn)));
        visible.resize(to - from);
        text_.bytes().copyTo(from, to, visible.data());
        LinePiece piece;
        piece.bytes = visible;
        piece.firstColumn = fromColumn;
        piece.selectedFrom = std::clamp(selectionStart, from, to) - from;
        piece.selectedTo = std::clamp(selectionEnd, from, to) - from;
        piece.breakSelected =
            to == end && line + 1 < count && selectionStart <= end && selectionEnd > end;
        glyphs_.draw(painter, piece, columnX(0), static_cast<qreal>(top), lineColours);
        if (end - start < kMeasuredLine && to == end && text_.columnOf(end) > widest_)
            QTimer::singleShot(0, this, [this, line] { noteLineWidth(line); });
        if (line == text_.lineOf(text_.caret()) && !preedit_.isEmpty()) {
            const QRect at = caretRect();
            painter.setFont(font());
            painter.setPen(lineColours.text);
            const QRect drawn = painter.boundingRect(at.adjusted(1, 0, 1000, 0),
                                                     Qt::AlignLeft | Qt::AlignVCenter, preedit_);
            painter.fillRect(drawn, colours.base());
            painter.drawText(drawn, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
            painter.drawLine(drawn.bottomLeft(), drawn.bottomRight());
        }
    }
    if (hasFocus()) {
        if (caretLit_)
            painter.fillRect(caretRect().adjusted(1, 0, -1, 0), lineColours.text);
        // The focused pane's frame, as the other fields show theirs.
        painter.setPen(QPen(colours.color(QPalette::Active, QPalette::Highlight), 1));
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

void TextPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TextPane::scrollContentsBy(int, int) {
    viewport()->update();
}

void TextPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The glyphs are looked up again only for a font other than the one they are of.
    if (event->type() == QEvent::FontChange && font() != glyphs_.font()) {
        glyphs_ = PaneGlyphs(font());
        updateScrollBars();
        viewport()->update();
    }
}

// ---- Keys and input methods

bool TextPane::event(QEvent* event) {
    // The pane's own keys win over the window's shortcuts, as in any text field.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyActionOf(*key).kind != KeyAction::Kind::None) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextPane::keyPressEvent(QKeyEvent* event) {
    const KeyAction action = keyActionOf(*event);
    switch (action.kind) {
    case KeyAction::Kind::None:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    case KeyAction::Kind::Move:
        text_.move(action.move, action.extend, static_cast<std::size_t>(visibleLines()));
        if (action.move == CaretMove::PageUp || action.move == CaretMove::PageDown) {
            const int step = action.move == CaretMove::PageDown ? visibleLines() : -visibleLines();
            scrollToLine(firstVisibleLine() + step);
        }
        caretMoved();
        if (action.extend)
            offerPrimarySelection();
        break;
    case KeyAction::Kind::Type:
        userEdit([this, &action] { return text_.type(fromPaneClipboardText(action.typed)); });
        break;
    case KeyAction::Kind::LineBreak:
        userEdit([this] { return text_.type("\r\n"); });
        break;
    case KeyAction::Kind::Backspace:
        userEdit([this] { return text_.backspace(); });
        break;
    case KeyAction::Kind::Delete:
        userEdit([this] { return text_.deleteForward(); });
        break;
    case KeyAction::Kind::DeleteWordBack:
        userEdit([this] { return text_.deleteWordBack(); });
        break;
    case KeyAction::Kind::DeleteWordForward:
        userEdit([this] { return text_.deleteWordForward(); });
        break;
    case KeyAction::Kind::Undo:
        undo();
        break;
    case KeyAction::Kind::Redo:
        redo();
        break;
    case KeyAction::Kind::Cut:
        cut();
        break;
    case KeyAction::Kind::Copy:
        copy();
        break;
    case KeyAction::Kind::Paste:
        paste();
        break;
    }
    event->accept();
}

void TextPane::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty())
        userEdit([this, &commit] { return text_.type(fromPaneClipboardText(commit)); });
    preedit_ = event->preeditString();
    updateLines(text_.lineOf(text_.caret()), text_.lineOf(text_.caret()));
    event->accept();
}

QVariant TextPane::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The input method sees the caret's line, which is all it needs around the caret.
    const std::size_t line = text_.lineOf(text_.caret());
    const std::size_t start = text_.lineStart(line);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return clampToInt(text_.caret() - start);
    case Qt::ImAnchorPosition:
        return clampToInt(std::clamp(text_.anchor(), start, text_.lineEnd(line)) - start);
    case Qt::ImSurroundingText: {
        const std::size_t end = std::min(text_.lineEnd(line), start + kMeasuredLine);
        return toPaneClipboardText(text_.bytes().copy(start, end));
    }
    case Qt::ImCurrentSelection:
        return toPaneClipboardText(text_.selectedText());
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse

void TextPane::mousePressEvent(QMouseEvent* event) {
    const std::size_t at = positionAt(event->position().toPoint());
    const bool thirdClick =
        doubleClicked_.isValid() &&
        doubleClicked_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position().toPoint() - doubleClickPoint_).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance();
    doubleClicked_.invalidate();
    if (event->button() == Qt::LeftButton && thirdClick) {
        // A third click selects the whole line, its break included.
        const std::size_t line = text_.lineOf(at);
        const bool last = line + 1 == text_.lineCount();
        text_.select(text_.lineStart(line), last ? text_.size() : text_.lineStart(line + 1));
        caretMoved();
        offerPrimarySelection();
    } else if (event->button() == Qt::LeftButton) {
        text_.setCaret(at, event->modifiers() & Qt::ShiftModifier);
        selecting_ = true;
        caretMoved();
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // Pasting the X11 primary selection where the middle button was pressed.
        text_.setCaret(at, false);
        pasteFrom(true);
        caretMoved();
    }
    event->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    dragPoint_ = event->position().toPoint();
    text_.setCaret(positionAt(dragPoint_), true);
    caretMoved();
    // Beyond the pane's edge, the selection goes on growing as the text scrolls.
    if (viewport()->rect().contains(dragPoint_))
        dragScroll_->stop();
    else if (!dragScroll_->isActive())
        dragScroll_->start();
}

void TextPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        dragScroll_->stop();
        offerPrimarySelection();
    }
    event->accept();
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    text_.selectWordAt(positionAt(event->position().toPoint()));
    caretMoved();
    offerPrimarySelection();
    doubleClicked_.start();
    doubleClickPoint_ = event->position().toPoint();
}

void TextPane::contextMenuEvent(QContextMenuEvent* event) {
    // The entries and texts of Qt's own text fields, so that Qt's translations name them.
    const auto label = [](const char* text, QKeySequence::StandardKey key) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        const QString name = QCoreApplication::translate("QWidgetTextControl", text);
        return shortcut.isEmpty() ? name : name + u'\t' + shortcut;
    };
    const bool selected = text_.hasSelection();
    const bool pastable =
        pastedBytes(QGuiApplication::clipboard()->mimeData(), fromPaneClipboardText).has_value();
    QMenu menu(this);
    menu.addAction(label("&Undo", QKeySequence::Undo), this, &TextPane::undo)
        ->setEnabled(text_.canUndo());
    menu.addAction(label("&Redo", QKeySequence::Redo), this, &TextPane::redo)
        ->setEnabled(text_.canRedo());
    menu.addSeparator();
    menu.addAction(label("Cu&t", QKeySequence::Cut), this, &TextPane::cut)->setEnabled(selected);
    menu.addAction(label("&Copy", QKeySequence::Copy), this, &TextPane::copy)->setEnabled(selected);
    menu.addAction(label("&Paste", QKeySequence::Paste), this, &TextPane::paste)
        ->setEnabled(pastable);
    menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                   &TextPane::deleteSelection)
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(label("Select All", QKeySequence::SelectAll), this, &TextPane::selectAll)
        ->setEnabled(text_.size() > 0);
    menu.exec(event->globalPos());
}

// ---- Focus

void TextPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    lightCaret();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_->stop();
    viewport()->update();
}

} // namespace vexlora::ui
