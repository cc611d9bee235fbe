/*
 * Presents the bytes of a pane or a field to Qt's accessibility layer as editable text, and tells
 * assistive tools when that text or its caret changes. AccessibleBytes turns the int offsets of
 * the Qt interfaces into byte positions and back, and builds its answers on a few primitives that
 * TextAccessible supplies from the view. Reads copy the bytes of the range asked for and decode
 * them through the codec. Edits select their range first and then go through the view's
 * controllers, which act on the selection.
 */
#include "ui/text_field/text_accessible.hpp"

#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_controllers.hpp"
#include "ui/text_field/text_pane.hpp"

#include <QAccessibleWidget>

#include <algorithm>
#include <climits>

namespace vexlora::ui {
namespace {

// The whole text is given as the value only up to this size; beyond it, the caret's line.
constexpr std::size_t kWholeValue = std::size_t{1} << 20;

// A pane or a field: its view says where things are, its controllers edit.
class TextAccessible : public QAccessibleWidget, public AccessibleBytes {
  public:
    TextAccessible(QWidget* widget, TextView& view)
        : QAccessibleWidget(widget, QAccessible::EditableText), view_(view) {}

    // The casts matter: each interface is a separate base with its own address inside the object,
    // and a bare `this` turned into void* would make Qt call through the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        // A view that reports no page of lines counts as a single line; lineAt() makes the same
        // test.
        state.multiLine = view_.pageLines() > 0;
        state.selectableText = true;
        return state;
    }

    // Only the value comes from the bytes; name, description and the rest stay with the widget.
    // This overload would hide the one that takes two offsets, hence the using-declaration after
    // it.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? value() : QAccessibleWidget::text(t);
    }
    using AccessibleBytes::text;

  protected:
    [[nodiscard]] std::size_t byteCount() const override { return view_.shown().size(); }
    [[nodiscard]] AnsiText bytesIn(std::size_t from, std::size_t to) const override {
        return view_.shown().bytes().copy(from, to);
    }
    [[nodiscard]] const TextCodec& codec() const override { return view_.codec(); }
    [[nodiscard]] std::pair<std::size_t, std::size_t> wordAt(std::size_t pos) const override {
        return view_.shown().wordAt(pos);
    }
    [[nodiscard]] std::pair<std::size_t, std::size_t> lineAt(std::size_t pos) const override {
        const PaneText& text = view_.shown();
        if (view_.pageLines() == 0)
            return {0, text.size()};
        const std::size_t line = text.lineOf(pos);
        // The line runs up to the start of the next, so its break belongs to it; the last line has
        // no next one and ends with the text.
        const std::size_t next =
            line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
        return {text.lineStart(line), next};
    }
    [[nodiscard]] std::size_t caret() const override { return view_.shown().caret(); }
    [[nodiscard]] std::size_t anchor() const override { return view_.shown().anchor(); }
    // The text gets its new selection before the view is told, since the view reads the caret from
    // the text.
    void select(std::size_t anchor, std::size_t caret) override {
        view_.editable().select(anchor, caret);
        view_.caretMoved();
    }
    // Both controller calls work on the selection, so the range has to be selected first. With
    // from equal to to nothing is selected, and the text is simply inserted.
    void replace(std::size_t from, std::size_t to, const QString& text) override {
        select(from, to);
        if (text.isEmpty())
            view_.controllers().deleteSelection();
        else
            view_.controllers().insertText(text);
    }
    // Only the corner is mapped to the screen; the size carries over unchanged.
    [[nodiscard]] QRect byteRect(std::size_t pos) const override {
        const QRect local = view_.characterRect(pos);
        return QRect(view_.widget().mapToGlobal(local.topLeft()), local.size());
    }
    [[nodiscard]] std::size_t byteAt(QPoint global) const override {
        return view_.positionAt(view_.widget().mapFromGlobal(global));
    }

  private:
    TextView& view_;
};

} // namespace

// The new object belongs to the caller. Each widget is passed twice because it is both the QWidget
// and the TextView.
QAccessibleInterface* textAccessibleOf(QObject* object) {
    if (auto* pane = qobject_cast<TextPane*>(object))
        return new TextAccessible(pane, *pane);
    if (auto* field = qobject_cast<LineField*>(object))
        return new TextAccessible(field, *field);
    return nullptr;
}

// ---- Reading

int AccessibleBytes::offset(std::size_t pos) {
    // A position beyond INT_MAX becomes INT_MAX instead of wrapping to a negative offset.
    return static_cast<int>(std::min<std::size_t>(pos, INT_MAX));
}

std::size_t AccessibleBytes::position(int at) const {
    // Negative offsets are raised to 0 before the cast, which would otherwise turn them into huge
    // positions. In a text of 10 bytes, -1 gives 0 and 25 gives 10.
    return std::min(static_cast<std::size_t>(std::max(at, 0)), byteCount());
}

QString AccessibleBytes::value() const {
    // A text of exactly 1048576 bytes is still given whole; one byte more and only the caret's
    // line is.
    if (byteCount() <= kWholeValue)
        return text(0, characterCount());
    const auto [from, to] = lineAt(caret());
    return text(offset(from), offset(to));
}

int AccessibleBytes::characterCount() const {
    return offset(byteCount());
}

QString AccessibleBytes::text(int startOffset, int endOffset) const {
    const std::size_t from = position(startOffset);
    // An end before the start yields an empty string: 7 and 3 read the range 7..7.
    return codec().toCharacters(bytesIn(from, std::max(from, position(endOffset))));
}

std::pair<std::size_t, std::size_t>
AccessibleBytes::unitAt(std::size_t pos, QAccessible::TextBoundaryType boundary) const {
    const std::size_t size = byteCount();
    switch (boundary) {
    case QAccessible::CharBoundary:
        // At the end of the text both bounds meet: with 5 bytes, position 4 gives 4..5 and
        // position 5 gives 5..5.
        return {std::min(pos, size), std::min(pos + 1, size)};
    case QAccessible::WordBoundary:
        return wordAt(pos);
    case QAccessible::NoBoundary:
        return {0, size};
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
        // Sentences and paragraphs are not told apart from lines; all three leave the switch for
        // lineAt().
        break;
    }
    return lineAt(pos);
}

QString AccessibleBytes::textAtOffset(int at, QAccessible::TextBoundaryType boundary,
                                      int* startOffset, int* endOffset) const {
    const auto [from, to] = unitAt(position(at), boundary);
    *startOffset = offset(from);
    *endOffset = offset(to);
    // Reads through the offsets just stored, so the string matches the range reported.
    return text(*startOffset, *endOffset);
}

QString AccessibleBytes::textBeforeOffset(int at, QAccessible::TextBoundaryType boundary,
                                          int* startOffset, int* endOffset) const {
    const std::size_t from = unitAt(position(at), boundary).first;
    // The first unit has nothing before it, and from - 1 would wrap around.
    if (from == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(offset(from - 1), boundary, startOffset, endOffset);
}

QString AccessibleBytes::textAfterOffset(int at, QAccessible::TextBoundaryType boundary,
                                         int* startOffset, int* endOffset) const {
    const std::size_t to = unitAt(position(at), boundary).second;
    if (to >= byteCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    // The end of a unit is exclusive, so it is already the first byte of the next one.
    return textAtOffset(offset(to), boundary, startOffset, endOffset);
}

QString AccessibleBytes::attributes(int at, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = at;
    return {};
}

// ---- Caret and selection

int AccessibleBytes::cursorPosition() const {
    return offset(caret());
}

void AccessibleBytes::setCursorPosition(int position) {
    // The parameter hides the method of the same name, so the call needs `this->`.
    const std::size_t at = this->position(position);
    select(at, at);
}

int AccessibleBytes::selectionCount() const {
    return caret() != anchor() ? 1 : 0;
}

void AccessibleBytes::selection(int index, int* startOffset, int* endOffset) const {
    // Any index but 0, or an empty selection, reports 0 and 0. The caret may stand before the
    // anchor: anchor 8 and caret 3 report 3 and 8.
    const bool any = index == 0 && selectionCount() == 1;
    *startOffset = any ? offset(std::min(caret(), anchor())) : 0;
    *endOffset = any ? offset(std::max(caret(), anchor())) : 0;
}

void AccessibleBytes::addSelection(int startOffset, int endOffset) {
    // There is one selection at most, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void AccessibleBytes::removeSelection(int) {
    select(caret(), caret());
}

void AccessibleBytes::setSelection(int, int startOffset, int endOffset) {
    // The start becomes the anchor and the end the caret, so a start beyond the end puts the caret
    // in front.
    select(position(startOffset), position(endOffset));
}

// ---- Geometry

QRect AccessibleBytes::characterRect(int at) const {
    return byteRect(position(at));
}

int AccessibleBytes::offsetAtPoint(const QPoint& point) const {
    return offset(byteAt(point));
}

void AccessibleBytes::scrollToSubstring(int startIndex, int) {
    // Moves the caret to the start index, leaving no selection; the view keeps its caret in view.
    setCursorPosition(startIndex);
}

// ---- Editing

void AccessibleBytes::deleteText(int startOffset, int endOffset) {
    replace(position(startOffset), position(endOffset), {});
}

void AccessibleBytes::insertText(int at, const QString& text) {
    replace(position(at), position(at), text);
}

void AccessibleBytes::replaceText(int startOffset, int endOffset, const QString& text) {
    replace(position(startOffset), position(endOffset), text);
}

// ---- Announcements

void announceCaret(QObject* view, std::size_t caret) {
    if (!QAccessible::isActive())
        return;
    // The same clamp as AccessibleBytes::offset(), which is protected and out of reach here.
    QAccessibleTextCursorEvent event(view, static_cast<int>(std::min<std::size_t>(caret, INT_MAX)));
    QAccessible::updateAccessibility(&event);
}

void announceEdit(QObject* view, const PaneText& text, const TextCodec& codec) {
    if (!QAccessible::isActive())
        return;
    // Must run before another edit replaces lastChange(). If 3 bytes at 10 became 5, the event
    // carries the 3 removed and the new bytes 10..15.
    const PaneText::Change& change = text.lastChange();
    QAccessibleTextUpdateEvent event(
        view, static_cast<int>(std::min<std::size_t>(change.pos, INT_MAX)),
        codec.toCharacters(change.removedText),
        codec.toCharacters(text.bytes().copy(change.pos, change.pos + change.inserted)));
    QAccessible::updateAccessibility(&event);
}

void announceTextReplaced(QObject* view) {
    if (!QAccessible::isActive())
        return;
    // Position 0 with empty strings spares copying the old and new texts, however large.
    QAccessibleTextUpdateEvent event(view, 0, QString(), QString());
    QAccessible::updateAccessibility(&event);
}

} // namespace vexlora::ui
