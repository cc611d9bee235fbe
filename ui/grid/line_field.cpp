/*
 * Edits a single line of bytes of which the underlying QLineEdit holds only a window, the piece.
 * The whole text lives in whole_, and showPiece loads a window of it around the caret. User edits
 * come back through Qt's change signals into takeText, which splices the piece into whole_ at
 * pieceStart_. Selections that outgrow the window are remembered in wide_, and the actions on them
 * bypass Qt and go through replace. Key and mouse handlers let Qt act first where they can, then
 * call followCaret to shift the window. Positions in the line edit become byte offsets by adding
 * pieceStart_, one character per byte.
 */
#include "ui/grid/line_field.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/grid/cell_look.hpp"
#include "ui/text_field/clipboard_bytes.hpp"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace vexlora::ui {
namespace {

// The line edit's own menu texts, so that Qt's translations of them apply.
QString qtText(const char* text) {
    return QCoreApplication::translate("QLineEdit", text);
}

// Asked only while a selection is wider than the piece, where Backspace and the Delete variants
// all mean the same: remove the selection.
[[nodiscard]] bool isDeletion(QKeyEvent* event) {
    return event->key() == Qt::Key_Backspace || event == QKeySequence::Delete ||
           event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord ||
           event == QKeySequence::DeleteEndOfLine;
}

// Shift is let through, as capitals need it. Tab, Enter and Escape carry text too, but not
// printable text, so they do not overwrite a selection.
[[nodiscard]] bool isTyping(QKeyEvent* event) {
    const QString typed = event->text();
    return !typed.isEmpty() && typed.front().isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

LineField::LineField(QWidget* parent)
    : QLineEdit(parent), baseFont_(font()), defaultPalette_(palette()) {
    // The frame is switched off because paintEvent draws its own.
    setAcceptDrops(false);
    setFrame(false);
    setTextMargins(kFieldTextMargin, 0, kFieldTextMargin, 0);
    // Text set from outside (setText, clear) counts as the field's text too.
    connect(this, &QLineEdit::textChanged, this, &LineField::takeText);
    // takeText runs before edited() goes out, so a listener that calls bytes() gets the new text
    // whichever of the two signals Qt raises first. The later call normally finds the text already
    // taken and returns.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        takeText(text);
        emit edited();
    });
}

AnsiText LineField::held(AnsiText bytes) {
    std::erase(bytes, '\0');
    return bytes;
}

void LineField::setBytes(AnsiText bytes) {
    whole_ = held(std::move(bytes));
    // showPiece leaves wide_ alone, so a selection remembered for the old bytes has to be dropped
    // here.
    wide_.reset();
    pieceText_.clear();
    // A set text shows from its start, as a narrow cell would otherwise show its end.
    showPiece(0, 0);
}

void LineField::showPiece(std::size_t caret, std::size_t anchor) {
    const std::size_t size = whole_.size();
    const std::size_t length = std::min(size, kPieceLength);
    const auto [low, high] = std::minmax(caret, anchor);
    // A selection that fits is centred in the piece; otherwise the piece is centred on the caret
    // alone. With 5000 bytes and the caret at 3000, the start is 3000 - 512 = 2488.
    std::size_t start = high - low <= length ? low - std::min(low, (length - (high - low)) / 2)
                                             : caret - std::min(caret, length / 2);
    // Near the end the piece is pulled back to stay full: with 5000 bytes and the caret at 5000,
    // 4488 becomes 3976. A text shorter than a piece gives 0.
    start = std::min(start, size - length);
    pieceStart_ = start;
    pieceLength_ = length;
    // textEdited, the signal the field listens to, never fires for setText.
    settingPiece_ = true;
    // The flag makes takeText ignore the textChanged that setText raises, which would otherwise
    // splice the piece in again. setText also clears Qt's undo history, so each move of the piece
    // ends what undo can reach.
    pieceText_ = toCellString(std::string_view(whole_).substr(start, length));
    setText(pieceText_);
    const auto inPiece = [start, length](std::size_t at) {
        return static_cast<int>(std::clamp(at, start, start + length) - start);
    };
    if (caret == anchor)
        setCursorPosition(inPiece(caret));
    else
        setSelection(inPiece(anchor), inPiece(caret) - inPiece(anchor));
    // The selection runs from anchor to caret, with a negative length when the caret comes first,
    // so the cursor lands on the caret's side. An end outside the piece is clamped to its edge.
    settingPiece_ = false;
    fitText();
}

void LineField::selectWide(Range range, bool caretAtEnd) {
    // showPiece has to come first, since what is recorded below is the selection Qt really shows.
    // Selecting all of 5000 bytes shows the last 1024, so wide_ holds 0 to 5000 with start 0,
    // length 1024 and cursor 1024. A range shown in full needs no record.
    showPiece(caretAtEnd ? range.to : range.from, caretAtEnd ? range.from : range.to);
    wide_.reset();
    if (range.to - range.from > static_cast<std::size_t>(selectionLength()))
        wide_ = WideSelection{range, selectionStart(), selectionLength(), cursorPosition()};
}

void LineField::takeText(const QString& text) {
    if (settingPiece_ || text == pieceText_)
        return;
    const AnsiText piece = fromCellString(text);
    // The caret is worked out before anything is shown anew, because showPiece moves both
    // pieceStart_ and the cursor.
    const std::size_t caret =
        pieceStart_ + fromCellString(QStringView(text).left(cursorPosition())).size();
    // pieceLength_ must still be the old length here: it says how many bytes of the whole text the
    // new piece replaces.
    whole_.replace(pieceStart_, pieceLength_, piece);
    pieceLength_ = piece.size();
    pieceText_ = text;
    wide_.reset();
    // A character without a byte shows as the "?" it became; a piece that grew
    // far is cut down again.
    if (toCellString(piece) != text || pieceLength_ > kMostHeld)
        showPiece(caret, caret);
    else
        fitText();
}

void LineField::replace(Range range, std::string_view bytes) {
    // The range must lie within the whole text. Qt takes no part in this change, so the caret is
    // placed and edited() raised by hand.
    whole_.replace(range.from, range.to - range.from, bytes);
    wide_.reset();
    const std::size_t caret = range.from + bytes.size();
    showPiece(caret, caret);
    emit edited();
}

std::optional<LineField::Range> LineField::wideSelection() const {
    // The record counts only while Qt's selection is exactly as it was shown. Moving the caret or
    // selecting anew therefore ends a wide selection without any handler having to clear it.
    if (wide_ && selectionStart() == wide_->start && selectionLength() == wide_->length &&
        cursorPosition() == wide_->cursor)
        return wide_->range;
    return std::nullopt;
}

LineField::Range LineField::selection() const {
    if (const std::optional<Range> wide = wideSelection())
        return *wide;
    if (!hasSelectedText()) {
        // Without a selection the range is empty and sits at the caret, so from == to is the
        // callers' test for nothing selected, and a paste still learns where to go.
        const std::size_t caret = pieceStart_ + static_cast<std::size_t>(cursorPosition());
        return {caret, caret};
    }
    const auto start = static_cast<std::size_t>(selectionStart());
    return {pieceStart_ + start, pieceStart_ + start + static_cast<std::size_t>(selectionLength())};
}

void LineField::copy() const {
    const Range range = selection();
    if (range.from != range.to)
        QGuiApplication::clipboard()->setMimeData(new AnsiMimeData(
            whole_.substr(range.from, range.to - range.from), toCellClipboardString));
}

void LineField::cut() {
    const Range range = selection();
    // The check for an empty range matters: del() without a selection would remove the character
    // after the caret.
    if (range.from == range.to || isReadOnly())
        return;
    copy();
    // Deleting the selection is an edit like typing, with its notification.
    del();
}

void LineField::del() {
    if (isReadOnly())
        return;
    // QLineEdit::del would remove only the part of a wide selection that lies in the piece.
    if (const std::optional<Range> wide = wideSelection())
        replace(*wide, {});
    else
        QLineEdit::del();
}

void LineField::paste() {
    if (isReadOnly())
        return;
    insertPasted(QClipboard::Clipboard);
}

AnsiText LineField::pasted(QClipboard::Mode mode) {
    AnsiText bytes =
        pastedBytes(QGuiApplication::clipboard()->mimeData(mode), fromCellString).value_or("");
    // No field holds a NUL, though a pane's bytes may carry one.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    return bytes;
}

void LineField::insertPasted(QClipboard::Mode mode) {
    const AnsiText bytes = pasted(mode);
    const Range range = selection();
    // An empty paste goes on when something is selected, and then removes the selection.
    if (bytes.empty() && range.from == range.to)
        return;
    // A short paste goes through the line edit and can be undone there.
    if (!wideSelection() && bytes.size() <= kPieceLength)
        insert(toCellString(bytes));
    else
        replace(range, bytes);
}

void LineField::selectAll() {
    if (showsPart())
        selectWide({0, whole_.size()}, true);
    else
        QLineEdit::selectAll();
}

std::size_t LineField::anchor() const {
    // The caret is at one end of the shown selection; if that is its start, the anchor is the far
    // end of the whole range, not the edge of the piece.
    if (const std::optional<Range> wide = wideSelection())
        return cursorPosition() == wide_->start ? wide->to : wide->from;
    if (!hasSelectedText())
        return pieceStart_ + static_cast<std::size_t>(cursorPosition());
    const int other = cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
    return pieceStart_ + static_cast<std::size_t>(other);
}

void LineField::followCaret() {
    if (!showsPart())
        return;
    const int at = cursorPosition();
    // An edge counts only if more text lies beyond it. In a piece from 2488 to 3512 of 5000 bytes,
    // a cursor at 1024 is byte 3512, and the piece then moves to start at 3000.
    const bool atStart = at == 0 && pieceStart_ > 0;
    const bool atEnd = at == text().size() && pieceStart_ + pieceLength_ < whole_.size();
    if (!atStart && !atEnd)
        return;
    const std::size_t caret = pieceStart_ + static_cast<std::size_t>(at);
    // Read before the piece moves, so that a selection being extended past the edge keeps its
    // fixed end.
    const std::size_t other = anchor();
    if (other == caret)
        showPiece(caret, caret);
    else
        selectWide({std::min(caret, other), std::max(caret, other)}, caret > other);
}

void LineField::keyPressEvent(QKeyEvent* event) {
    // QLineEdit would answer these keys with its own functions, which are not virtual, so they are
    // caught before it sees them.
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::Cut) {
        cut();
        return;
    }
    if (event == QKeySequence::Paste) {
        paste();
        return;
    }
    // Left to Qt, these keys would change only the visible part of the selection. A read-only
    // field skips this.
    if (const std::optional<Range> wide = wideSelection(); wide && !isReadOnly()) {
        if (isDeletion(event)) {
            replace(*wide, {});
            return;
        }
        if (isTyping(event)) {
            replace(*wide, fromCellString(event->text()));
            return;
        }
    }
    if (showsPart()) {
        // Home and End go to the ends of the whole text, not of the piece.
        const bool toStart = event == QKeySequence::MoveToStartOfLine ||
                             event == QKeySequence::MoveToStartOfDocument;
        const bool toEnd =
            event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfDocument;
        const bool selectToStart = event == QKeySequence::SelectStartOfLine ||
                                   event == QKeySequence::SelectStartOfDocument;
        const bool selectToEnd =
            event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfDocument;
        if (toStart || toEnd) {
            const std::size_t at = toStart ? 0 : whole_.size();
            wide_.reset();
            showPiece(at, at);
            return;
        }
        if (selectToStart || selectToEnd) {
            // The fixed end stays in place: Shift+Home with the caret at 3000 selects 0 to 3000
            // and shows the start of the text.
            const std::size_t other = anchor();
            selectWide(selectToStart ? Range{0, other} : Range{other, whole_.size()}, selectToEnd);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
    followCaret();
}

void LineField::mouseReleaseEvent(QMouseEvent* event) {
    // The X11 selection pasted by the middle button goes the way of any paste.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !isReadOnly()) {
        // Dropping the selection makes the paste go in at the caret instead of replacing what was
        // selected. The return below keeps Qt from pasting a second time.
        deselect();
        insertPasted(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    followCaret();
}

// The line edit's standard menu calls its own editing functions, so the field
// builds the same menu around its own.
void LineField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    const bool editable = !isReadOnly();
    const Range range = selection();
    const bool selected = range.from != range.to;
    menu.addAction(qtText("&Undo"), this, &QLineEdit::undo)
        ->setEnabled(editable && isUndoAvailable());
    menu.addAction(qtText("&Redo"), this, &QLineEdit::redo)
        ->setEnabled(editable && isRedoAvailable());
    menu.addSeparator();
    menu.addAction(qtText("Cu&t"), this, &LineField::cut)->setEnabled(editable && selected);
    menu.addAction(qtText("&Copy"), this, &LineField::copy)->setEnabled(selected);
    menu.addAction(qtText("&Paste"), this, &LineField::paste)
        ->setEnabled(editable && !pasted(QClipboard::Clipboard).empty());
    menu.addAction(qtText("Delete"), this, &LineField::del)->setEnabled(editable && selected);
    menu.addSeparator();
    menu.addAction(qtText("Select All"), this, &LineField::selectAll)->setEnabled(!whole_.empty());
    menu.exec(event->globalPos());
}

void LineField::paintEvent(QPaintEvent* event) {
    // Qt paints first, so that the frame lies on top of the field's background.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    drawFieldFrame(painter, rect(), palette(), hasFocus());
}

void LineField::fitText() {
    // Fitting starts from the font kept at construction, not the current one, so a narrowed font
    // widens again when the text gets shorter.
    const QFont fitting = fittedFont(baseFont_, text(), width());
    // Setting a font lays the field out anew: only a change is set.
    if (font() != fitting)
        setFont(fitting);
}

void LineField::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    // Both palettes derive from the one kept at construction, so switching back restores it
    // exactly.
    setPalette(highlighted ? highlightedColours(defaultPalette_) : defaultPalette_);
}

} // namespace vexlora::ui
