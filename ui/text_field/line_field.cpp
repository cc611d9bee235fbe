#include "ui/text_field/line_field.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/field_look.hpp"
#include "ui/text_field/text_accessible.hpp"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace vexlora::ui {
namespace {

const TextCodec kFieldCodec{toCellClipboardString, fromCellString, toCellString};

} // namespace

LineField::LineField(QWidget* parent)
    : QWidget(parent), shownFont_(font()), blink_([this] { update(); }),
      controllers_(*this, {"QLineEdit", false}) {
    text_.setSingleLine(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(false);
    setCursor(Qt::IBeamCursor);
    layOut();
}

AnsiText LineField::held(AnsiText bytes) {
    std::erase(bytes, '\0');
    return bytes;
}

const TextCodec& LineField::codec() const {
    return kFieldCodec;
}

PaneText LineField::textOf(AnsiText bytes) {
    PaneText text;
    text.setSingleLine(true);
    text.setText(held(std::move(bytes)));
    return text;
}

PaneText LineField::exchangeText(PaneText text) {
    controllers_.textWillChange();
    std::swap(text_, text);
    // A set text shows from its start, as a narrow cell would otherwise show its end.
    text_.setCaret(0, false);
    preedit_ = {};
    scrolled_ = 0;
    fitFont();
    layOut();
    update();
    announceTextReplaced(this);
    return text;
}

void LineField::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    update();
}

// ---- Where things are

QRect LineField::contentsRect() const {
    return rect().adjusted(kFieldTextMargin, 0, -kFieldTextMargin, 0);
}

QRect LineField::lineRect() const {
    const QRect contents = contentsRect();
    const int height = QFontMetrics(shownFont_).height();
    // Vertically centred, as a line edit places its line.
    return {contents.x() + kLineEditMargin, contents.y() + (contents.height() - height + 1) / 2,
            contents.width() - 2 * kLineEditMargin, height};
}

QPointF LineField::origin() const {
    const QRect line = lineRect();
    // The baseline stays where the font's ascent puts it, whatever the piece holds.
    return QPointF(line.x() - scrolled_,
                   line.y() - (piece_.ascent() - QFontMetrics(shownFont_).ascent()));
}

std::size_t LineField::positionAt(QPoint point) const {
    return piece_.positionAt(point.x() - origin().x());
}

bool LineField::showsPoint(QPoint point) const {
    const QRect contents = contentsRect();
    return point.x() >= contents.left() && point.x() <= contents.right();
}

QRect LineField::characterRect(std::size_t pos) const {
    const QPointF at = origin();
    const qreal left = piece_.xOf(pos);
    const qreal right = pos < piece_.end() ? piece_.xOf(pos + 1) : left;
    return QRect(static_cast<int>(std::floor(at.x() + left)), lineRect().y(),
                 std::max(1, static_cast<int>(std::ceil(right - left))), lineRect().height());
}

QRect LineField::caretRect() const {
    const int x = static_cast<int>(std::round(origin().x() + piece_.caretX()));
    return {x - 1, lineRect().y(), 3, lineRect().height()};
}

// ---- Following changes

void LineField::fitFont() {
    // Only an entry of up to three characters is ever narrowed.
    constexpr std::size_t kNarrowed = 3;
    const QString shown =
        text_.size() <= kNarrowed ? toCellString(text_.bytes().text()) : QString();
    shownFont_ = fittedFont(font(), shown, width());
}

void LineField::layOut() {
    const std::size_t caret = text_.caret();
    const std::size_t size = text_.size();
    const int room = lineRect().width();
    // Every byte drawn takes a pixel or more: this many either side of the caret
    // fill the field wherever the caret stands in it. The piece reaches twice as
    // far, and keeps its start, and so its scroll, while the caret stays well inside.
    const auto reach = static_cast<std::size_t>(std::max(room, 1)) + 16;
    std::size_t from = piece_.start();
    const bool keeps =
        from <= caret && (from == 0 || caret - from >= reach) && caret - from <= 3 * reach;
    if (keeps) {
        piece_.layOut(text_, from, std::min(size, from + 4 * reach), shownFont_, preedit_);
    } else {
        // The byte at the left edge stays there when it is in the new piece too.
        const std::size_t left = piece_.positionAt(scrolled_);
        const qreal beyond = scrolled_ - piece_.xOf(left);
        from = caret - std::min(caret, 2 * reach);
        piece_.layOut(text_, from, std::min(size, from + 4 * reach), shownFont_, preedit_);
        const bool kept = left >= piece_.start() && left <= piece_.end();
        scrolled_ = kept ? static_cast<int>(std::round(piece_.xOf(left) + beyond)) : 0;
    }
    // As a line edit scrolls: the text from its start while it fits, otherwise just
    // enough to show the caret, and never past the text's end while there is more.
    const int used = static_cast<int>(std::round(piece_.width())) + 1;
    const int caretAt = static_cast<int>(std::round(piece_.caretX()));
    if (piece_.start() == 0 && piece_.end() == size && used <= room)
        scrolled_ = 0;
    else if (caretAt - scrolled_ >= room)
        scrolled_ = caretAt - room + 1;
    else if (caretAt - scrolled_ < 0)
        scrolled_ = caretAt;
    else if (piece_.end() == size && used - scrolled_ < room)
        scrolled_ = used - room + 1;
    scrolled_ = std::max(0, scrolled_);
}

void LineField::caretMoved() {
    layOut();
    blink_.restart(hasFocus());
    update();
    announceCaret(this, text_.caret());
}

void LineField::userEdited(std::size_t) {
    preedit_ = {};
    fitFont();
    caretMoved();
    announceEdit(this, text_, codec());
    emit edited();
}

void LineField::setPreedit(Preedit preedit) {
    preedit_ = std::move(preedit);
    layOut();
    update();
}

// ---- Drawing

void LineField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette colours = highlighted_ ? highlightedColours(palette()) : palette();
    drawFieldPanel(painter, *this, rect(), colours);
    const QRect contents = contentsRect();
    painter.setClipRect(contents);
    painter.setPen(colours.color(QPalette::Text));
    painter.setFont(shownFont_);
    const bool caret = hasFocus() && blink_.lit();
    piece_.draw(painter, origin(), colours, contents, caret,
                style()->pixelMetric(QStyle::PM_TextCursorWidth));
    painter.setClipping(false);
    drawFieldFrame(painter, rect(), colours, hasFocus());
}

void LineField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFont();
    layOut();
}

void LineField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitFont();
        layOut();
        update();
    }
}

// ---- Focus and events

void LineField::focusInEvent(QFocusEvent* event) {
    // Reached by the keyboard, a field offers its whole text to be typed over.
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !text_.hasSelection())
        text_.selectAll();
    QWidget::focusInEvent(event);
    caretMoved();
}

void LineField::focusOutEvent(QFocusEvent* event) {
    // The selection goes with the focus, except to a menu or another window.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        text_.setCaret(text_.caret(), false);
    QWidget::focusOutEvent(event);
    blink_.stop();
    layOut();
    update();
}

bool LineField::event(QEvent* event) {
    return controllers_.handle(event) || QWidget::event(event);
}

QVariant LineField::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImFont)
        return shownFont_;
    const QVariant answer = controllers_.inputMethodQuery(query);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(query);
}

void LineField::cut() {
    controllers_.cut();
}

void LineField::copy() const {
    controllers_.copy();
}

void LineField::paste() {
    controllers_.paste();
}

void LineField::selectAll() {
    controllers_.selectAll();
}

} // namespace vexlora::ui
