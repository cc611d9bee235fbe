/*
 * Shows a pane's text in a scroll area and keeps the scroll bars, caret, selection and
 * accessibility in step with it. The scroll position lives in the two scroll bars, and each
 * calculation takes a fresh PaneLayout from them. After a change the widest line is measured
 * first, then the bars' ranges are set, and only then is the caret scrolled to, because a bar cuts
 * off values beyond its range. An unfinished input method composition is not in the text: it is
 * slotted in at the caret when columns are counted, points are looked up and lines are drawn.
 * Painting asks for the visible lines and copies out only bytes that could show.
 */
#include "ui/text_field/pane_view.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/banded_scroll_bars.hpp"
#include "ui/text_field/text_accessible.hpp"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>

#include <algorithm>
#include <climits>

namespace vexlora::ui {
namespace {

// Lines longer than this count as many columns as they have bytes, which their
// columns never fall short of: counting the columns of their TABs would cost more
// than an edit or a scroll may take.
constexpr std::size_t kMeasuredLine = std::size_t{1} << 20;
constexpr std::size_t kToTheBottom = static_cast<std::size_t>(-1);

const TextCodec kPaneCodec{toPaneClipboardText, fromPaneClipboardText, toCharacters};

} // namespace

// The blink callback takes the caret's rectangle back to the viewport's coordinates, since
// caretRect() answers in the widget's.
PaneView::PaneView(QWidget* parent)
    : QAbstractScrollArea(parent), glyphs_(paneFont(logicalDpiY())),
      blink_([this] { viewport()->update(caretRect().translated(-viewport()->pos())); }) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Both scroll bars always show, so the text area keeps its size whatever the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    drawScrollBarsInBands(*this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent() fills the background itself.
    viewport()->setAutoFillBackground(false);
    // Gives the widget the font the glyphs were made from, which is what changeEvent() compares
    // against.
    setFont(glyphs_.font());
    updateScrollBars();
}

const TextCodec& PaneView::codec() const {
    return kPaneCodec;
}

// A snapshot: after a scroll, a resize or a change of font it is out of date and has to be taken
// again.
PaneLayout PaneView::layout() const {
    PaneLayout layout;
    layout.columnWidth = glyphs_.columnWidth();
    layout.lineHeight = glyphs_.lineHeight();
    layout.area = viewport()->size();
    layout.firstLine = static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
    layout.scrolledX = horizontalScrollBar()->value();
    return layout;
}

int PaneView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

// Values out of range are cut off by the scroll bar, which scrollPage() relies on at both ends of
// the text.
void PaneView::scrollToLine(int line) {
    verticalScrollBar()->setValue(line);
}

// ---- Where things are

std::size_t PaneView::displayColumn(std::size_t pos) const {
    // From the caret on, the caret's line is pushed right by the composition, one column for each
    // of its UTF-16 units. Counting starts again at the caret, so that TABs after it reach their
    // shifted stops. For the caret itself this gives the column behind the composition.
    const std::size_t caret = text_.caret();
    if (composing() && pos >= caret && text_.lineOf(pos) == text_.lineOf(caret))
        return text_.columnAfter(caret, text_.columnOf(caret) + preedit_.text.size(), pos);
    return text_.columnOf(pos);
}

// The point is in the widget's coordinates, like the rectangles returned below.
std::size_t PaneView::positionAt(QPoint point) const {
    const PaneLayout at = layout();
    const QPoint inArea = point - viewport()->pos();
    const std::size_t line = at.lineAt(inArea.y(), text_.lineCount());
    const std::size_t column = at.columnAt(inArea.x());
    const std::size_t caret = text_.caret();
    if (!composing() || line != text_.lineOf(caret))
        return text_.positionAtColumn(line, column);
    // Left of the composition, on it, or right of it.
    const std::size_t start = text_.columnOf(caret);
    // With the caret at column 4 and a composition of 3, columns 5 and 6 give the caret's
    // position, and from 7 on the bytes behind it are searched.
    const std::size_t after = start + preedit_.text.size();
    if (column <= start)
        return text_.positionAtColumn(text_.lineStart(line), 0, caret, column);
    if (column < after)
        return caret;
    return text_.positionAtColumn(caret, after, text_.lineEnd(line), column);
}

bool PaneView::showsPoint(QPoint point) const {
    return viewport()->geometry().contains(point);
}

QRect PaneView::characterRect(std::size_t pos) const {
    // The text's end is allowed and gives the empty cell behind the last byte.
    pos = std::min(pos, text_.size());
    return layout().cellRect(text_.lineOf(pos), displayColumn(pos)).translated(viewport()->pos());
}

QRect PaneView::caretRect() const {
    const std::size_t caret = text_.caret();
    // Unlike displayColumn(), this follows the input method's own caret inside the composition,
    // held within its text.
    const std::size_t column =
        composing()
            ? text_.columnOf(caret) +
                  static_cast<std::size_t>(std::clamp(preedit_.caret, 0, int(preedit_.text.size())))
            : text_.columnOf(caret);
    return layout().caretRect(text_.lineOf(caret), column).translated(viewport()->pos());
}

std::size_t PaneView::pageLines() const {
    return static_cast<std::size_t>(layout().visibleLines());
}

void PaneView::scrollPage(bool down) {
    const int step = layout().visibleLines();
    scrollToLine(firstVisibleLine() + (down ? step : -step));
}

// ---- Following changes

void PaneView::caretMoved() {
    // Scrolling comes first, so that the rows to repaint are worked out from the new position.
    ensureCaretVisible();
    blink_.restart(hasFocus());
    updateSelection();
    announceCaret(this, text_.caret());
}

// Called once text_ holds the edit, with the count of lines from before it. The lines touched are
// those the inserted bytes span; a plain deletion inserts nothing and leaves a single line.
void PaneView::userEdited(std::size_t linesBefore) {
    const PaneText::Change& change = text_.lastChange();
    const std::size_t first = text_.lineOf(change.pos);
    const std::size_t last = text_.lineOf(change.pos + change.inserted);
    measureLines(first, last);
    linesReplaced(first, last, text_.lineCount() != linesBefore);
    caretMoved();
    announceEdit(this, text_, codec());
    // Told last, when the view and the accessibility already match the new text.
    notifyEdited();
}

void PaneView::setPreedit(Preedit preedit) {
    preedit_ = std::move(preedit);
    const std::size_t line = text_.lineOf(text_.caret());
    // The composition widens the line without being in the text, so the horizontal range has to
    // grow before the scroll below.
    if (composing())
        measureLines(line, line);
    ensureCaretVisible();
    updateLines(line, line);
}

void PaneView::textReplaced() {
    preedit_ = {};
    measureAnew();
    // Needed even after measuring, which updates the bars only when a line is wider than the
    // starting value: a shorter text must shrink the ranges too.
    updateScrollBars();
    viewport()->update();
    announceReplacement();
}

void PaneView::linesReplaced(std::size_t first, std::size_t last, bool countChanged) {
    // Any edit ends the composition, whose place in the text may no longer exist.
    preedit_ = {};
    updateScrollBars();
    // Lines below the change move only when the count of lines changed.
    updateLines(first, countChanged ? kToTheBottom : last);
}

void PaneView::announceReplacement() {
    announceTextReplaced(this);
}

void PaneView::updateLines(std::size_t first, std::size_t last) {
    const QRect rows = layout().rowsRect(first, last);
    if (!rows.isEmpty())
        viewport()->update(rows);
}

void PaneView::updateSelection() {
    const std::size_t first = text_.lineOf(text_.selectionStart());
    const std::size_t last = text_.lineOf(text_.selectionEnd());
    updateLines(std::min(first, shownSelection_.first), std::max(last, shownSelection_.second));
    shownSelection_ = {first, last};
}

// Only ever raises widest_: a line that gets shorter leaves the range as it was until
// measureAnew() starts over. `last` may lie beyond the text's end.
void PaneView::measureLines(std::size_t first, std::size_t last) {
    const std::size_t caretLine = text_.lineOf(text_.caret());
    std::size_t widest = widest_;
    for (std::size_t line = first; line <= last && line < text_.lineCount(); ++line) {
        const std::size_t bytes = text_.lineEnd(line) - text_.lineStart(line);
        std::size_t columns = bytes < kMeasuredLine ? text_.lineWidth(line) : bytes;
        if (line == caretLine && composing())
            columns += preedit_.text.size();
        widest = std::max(widest, columns);
    }
    if (widest > widest_) {
        widest_ = widest;
        updateScrollBars();
    }
}

void PaneView::measureAnew() {
    widest_ = text_.longestLine();
    measureLinesInView();
}

void PaneView::measureLinesInView() {
    const std::size_t first = layout().firstLine;
    // The last line is included in the count, which takes in the row cut off at the bottom.
    measureLines(first, first + static_cast<std::size_t>(layout().visibleLines()));
}

// Can be entered again from within: a smaller range may move the vertical bar, which calls
// scrollContentsBy() and measures the lines that came into view. That ends because widest_ only
// grows there, and the horizontal bar is set afterwards from the value then current.
void PaneView::updateScrollBars() {
    // A scroll bar repaints itself, and what lies behind it, on every setting.
    const auto set = [](QScrollBar* bar, int maximum, int page, int step) {
        if (bar->maximum() != maximum || bar->minimum() != 0)
            bar->setRange(0, maximum);
        if (bar->pageStep() != page)
            bar->setPageStep(page);
        if (bar->singleStep() != step)
            bar->setSingleStep(step);
        // A bar with nowhere to go shows, but cannot be used.
        if (bar->isEnabled() != (maximum > 0))
            bar->setEnabled(maximum > 0);
    };
    const PaneLayout at = layout();
    set(verticalScrollBar(), at.verticalMaximum(text_.lineCount()), at.visibleLines(), 1);
    set(horizontalScrollBar(), at.horizontalMaximum(widest_), at.area.width(), at.horizontalStep());
}

void PaneView::ensureCaretVisible() {
    const std::size_t caret = text_.caret();
    const std::size_t column = displayColumn(caret);
    // The bar would otherwise stop short of a caret standing beyond the widest line measured so
    // far.
    if (column > widest_) {
        widest_ = column;
        updateScrollBars();
    }
    const PaneLayout at = layout();
    const auto line = std::min<std::size_t>(at.firstLineShowing(text_.lineOf(caret)), INT_MAX);
    if (line != at.firstLine)
        scrollToLine(static_cast<int>(line));
    horizontalScrollBar()->setValue(at.scrolledXShowing(column));
}

// ---- Drawing

void PaneView::drawPiece(QPainter& painter, std::size_t from, std::size_t fromColumn,
                         std::size_t end, int top, const LineColours& colours,
                         std::string& scratch) const {
    // `from` is a position within one line and `fromColumn` the column it is drawn at, which
    // differs from its column in the text behind a composition.
    const auto [firstColumn, lastColumn] = layout().visibleColumns();
    // The bytes from the first visible column on, as many as could show.
    const std::size_t start = text_.positionAtColumn(from, fromColumn, end, firstColumn);
    // The start need not fall exactly on the first visible column, for instance beside a TAB, so
    // its real column is worked out.
    const std::size_t startColumn = text_.columnAfter(from, fromColumn, start);
    // A byte takes at least one column, so the columns left bound the bytes needed: from column 10
    // to a last one of 40 that is 31. The inner min keeps the subtraction from wrapping when the
    // piece starts right of the view; one byte is taken then.
    const std::size_t to =
        std::min(end, start + (lastColumn + 1 - std::min(startColumn, lastColumn)));
    scratch.resize(to - start);
    text_.bytes().copyTo(start, to, scratch.data());
    const std::size_t selectionStart = text_.selectionStart();
    const std::size_t selectionEnd = text_.selectionEnd();
    const std::size_t line = text_.lineOf(from);
    LinePiece piece;
    // Only a view of the buffer, which the next piece overwrites, so it must be drawn before that.
    piece.bytes = scratch;
    piece.firstColumn = startColumn;
    // Clamping both ends into the piece makes a selection that lies wholly outside it empty.
    piece.selectedFrom = std::clamp(selectionStart, start, to) - start;
    piece.selectedTo = std::clamp(selectionEnd, start, to) - start;
    // The text's last line has no break to show, and a selection ending exactly at the line's end
    // does not reach over it.
    piece.breakSelected = to == text_.lineEnd(line) && line + 1 < text_.lineCount() &&
                          selectionStart <= to && selectionEnd > to;
    // Column 0's edge, not the piece's, because draw() adds the columns itself.
    glyphs_.draw(painter, piece, layout().columnX(0), static_cast<qreal>(top), colours);
}

void PaneView::drawPreedit(QPainter& painter, std::size_t column, int top,
                           const LineColours& colours) const {
    const PaneLayout at = layout();
    const QList<QTextLayout::FormatRange>& formats = preedit_.formats;
    painter.save();
    painter.setFont(glyphs_.font());
    // Each unit gets a cell of its own instead of following the font's advance, which keeps the
    // drawing on the columns displayColumn() counts.
    for (qsizetype i = 0; i < preedit_.text.size(); ++i) {
        const QRectF cell(at.columnX(column + static_cast<std::size_t>(i)), top, at.columnWidth,
                          at.lineHeight);
        QTextCharFormat format;
        // Ranges may overlap; where two set the same property, the later one wins.
        for (const QTextLayout::FormatRange& range : formats)
            if (i >= range.start && i < range.start + range.length)
                format.merge(range.format);
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            painter.fillRect(cell, format.background());
        painter.setPen(format.hasProperty(QTextFormat::ForegroundBrush)
                           ? format.foreground().color()
                           : colours.text);
        painter.drawText(cell, Qt::AlignCenter, preedit_.text.mid(i, 1));
        // Without a look of the input method's own, the whole composition is underlined.
        if (formats.isEmpty() || format.fontUnderline() ||
            format.underlineStyle() != QTextCharFormat::NoUnderline)
            painter.fillRect(QRectF(cell.left(), cell.bottom() - 1, cell.width(), 1),
                             painter.pen().color());
    }
    painter.restore();
}

void PaneView::drawLine(QPainter& painter, std::size_t line, int top, const LineColours& colours,
                        std::string& scratch) const {
    const std::size_t start = text_.lineStart(line);
    const std::size_t end = text_.lineEnd(line);
    const std::size_t caret = text_.caret();
    if (!composing() || line != text_.lineOf(caret)) {
        drawPiece(painter, start, 0, end, top, colours, scratch);
        return;
    }
    // The composition stands at the caret, and the rest of the line after it.
    const std::size_t column = text_.columnOf(caret);
    drawPiece(painter, start, 0, caret, top, colours, scratch);
    drawPreedit(painter, column, top, colours);
    // Counting goes on from behind the composition, as in displayColumn(), so what is drawn agrees
    // with what a click finds.
    drawPiece(painter, caret, column + preedit_.text.size(), end, top, colours, scratch);
}

void PaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.base());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const LineColours lineColours{colours.color(group, QPalette::Text),
                                  colours.color(group, QPalette::HighlightedText),
                                  colours.color(group, QPalette::Highlight),
                                  QColor(0xFF, 0xDD, 0xA8), QColor(0x6B, 0x34, 0x00)};
    const PaneLayout at = layout();
    std::string scratch;
    const std::size_t count = text_.lineCount();
    // Runs until a row starts below the area, so the last one may be cut off. The painter clips to
    // the region being updated, so drawing every visible line is harmless.
    for (std::size_t line = at.firstLine, top = PaneLayout::kTopMargin;
         line < count && top < static_cast<std::size_t>(at.area.height());
         ++line, top += static_cast<std::size_t>(at.lineHeight))
        drawLine(painter, line, static_cast<int>(top), lineColours, scratch);
    if (hasFocus()) {
        // Trims the three-pixel rectangle to the caret's single middle pixel; the wider one serves
        // for repainting.
        if (blink_.lit() && (!composing() || preedit_.caretShown))
            painter.fillRect(caretRect().translated(-viewport()->pos()).adjusted(1, 0, -1, 0),
                             lineColours.text);
        // The focused pane's frame, as the other fields show theirs.
        painter.setPen(QPen(colours.color(QPalette::Active, QPalette::Highlight), 1));
        // One pixel less on the right and at the bottom, because a pen one pixel wide draws just
        // outside a rectangle there.
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

void PaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A taller area brings in lines not measured yet; the page sizes and ranges then follow from
    // the new size.
    measureLinesInView();
    updateScrollBars();
}

void PaneView::scrollContentsBy(int, int dy) {
    // Lines that come into view may be wider than any seen yet.
    if (dy != 0)
        measureLinesInView();
    // Repainted whole instead of moving the pixels, which would drag along the focus frame that is
    // painted into the viewport.
    viewport()->update();
}

void PaneView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The glyphs are looked up again only for a font other than the one they are of.
    if (event->type() == QEvent::FontChange && font() != glyphs_.font()) {
        glyphs_ = PaneGlyphs(font());
        // widest_ counts columns and still holds for the new font; only the ranges in pixels and
        // lines change.
        updateScrollBars();
        viewport()->update();
    }
}

void PaneView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    blink_.restart(true);
    // The selection's colours depend on the focus, so its lines have to be repainted.
    updateSelection();
}

void PaneView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

} // namespace vexlora::ui
