/*
 * Lays out one stretch of a text's bytes as a single line and converts between byte positions and
 * x coordinates in it. layOut() copies the caret, the selection and the composition's measures,
 * and the other methods work from these copies, so it must run first and again after a change. A
 * composition takes up room in the layout but has no bytes in the text, which the conversions
 * account for.
 */
#include "ui/text_field/field_piece.hpp"

#include "ui/text_field/ansi_qstring.hpp"

#include <QPainter>
#include <QPalette>
#include <QTextCharFormat>

#include <algorithm>

namespace vexlora::ui {

void FieldPiece::layOut(const PaneText& text, std::size_t from, std::size_t to, const QFont& font,
                        const Preedit& preedit) {
    start_ = from;
    end_ = to;
    caret_ = text.caret();
    selectionStart_ = text.selectionStart();
    selectionEnd_ = text.selectionEnd();
    // A caret at either end of the piece still counts as inside, so a composition at the end of
    // the text is shown.
    const bool composing = !preedit.text.isEmpty() && caret_ >= from && caret_ <= to;
    preeditLength_ = composing ? static_cast<int>(preedit.text.size()) : 0;
    preeditCaret_ = composing ? std::clamp(preedit.caret, 0, preeditLength_) : 0;
    caretShown_ = !composing || preedit.caretShown;

    layout_.clearLayout();
    layout_.setCacheEnabled(true);
    layout_.setFont(font);
    layout_.setText(toCellString(text.bytes().copy(from, to)));
    // As a line edit lays out its text.
    QTextOption option = layout_.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    if (composing) {
        const auto at = static_cast<int>(caret_ - from);
        layout_.setPreeditArea(at, preedit.text);
        // The formats count from the composition's start, the layout from the piece's: with the
        // piece at 100 and the caret at 105, a range starting at 1 moves to 6.
        for (QTextLayout::FormatRange range : preedit.formats) {
            range.start += at;
            formats.append(range);
        }
    } else {
        // The layout object is used again, so an earlier composition has to be removed.
        layout_.setPreeditArea(-1, QString());
    }
    layout_.setFormats(formats);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
}

int FieldPiece::indexOf(std::size_t pos) const {
    // Positions outside the piece count as its nearer end. With a piece from 100, the caret at 105
    // and a composition of 3, byte 104 stands at 4 and byte 105 at 8.
    const auto index = static_cast<int>(std::clamp(pos, start_, end_) - start_);
    return pos >= caret_ ? index + preeditLength_ : index;
}

qreal FieldPiece::xOf(std::size_t pos) const {
    return layout_.lineAt(0).cursorToX(indexOf(pos));
}

qreal FieldPiece::caretX() const {
    return layout_.lineAt(0).cursorToX(static_cast<int>(caret_ - start_) + preeditCaret_);
}

// The reverse of indexOf(): in the same example index 4 gives 104, index 6 lies in the composition
// and gives 105, and index 9 gives 106.
std::size_t FieldPiece::positionAt(qreal x) const {
    const int index = layout_.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    const auto caretIndex = static_cast<int>(caret_ - start_);
    // Within the composition, the caret.
    if (index <= caretIndex)
        return start_ + static_cast<std::size_t>(index);
    if (index < caretIndex + preeditLength_)
        return caret_;
    return start_ + static_cast<std::size_t>(index - preeditLength_);
}

qreal FieldPiece::width() const {
    return layout_.lineAt(0).naturalTextWidth();
}

int FieldPiece::ascent() const {
    return qRound(layout_.lineAt(0).ascent());
}

void FieldPiece::draw(QPainter& painter, QPointF origin, const QPalette& colours, const QRect& clip,
                      bool withCaret, int caretWidth) const {
    QList<QTextLayout::FormatRange> selections;
    // A selection that only touches the piece's edge has no bytes in it and is left out; one that
    // reaches beyond is cut off by indexOf().
    if (selectionStart_ < selectionEnd_ && selectionEnd_ > start_ && selectionStart_ < end_) {
        QTextLayout::FormatRange selected;
        selected.start = indexOf(selectionStart_);
        selected.length = indexOf(selectionEnd_) - selected.start;
        selected.format.setBackground(colours.brush(QPalette::Highlight));
        selected.format.setForeground(colours.brush(QPalette::HighlightedText));
        selections.append(selected);
    }
    layout_.draw(&painter, origin, selections, clip);
    if (withCaret && caretShown_)
        layout_.drawCursor(&painter, origin, static_cast<int>(caret_ - start_) + preeditCaret_,
                           caretWidth);
}

} // namespace vexlora::ui
