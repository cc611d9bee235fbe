#include "ui/grid/cell_grid.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/field_look.hpp"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

namespace vexlora::ui {
namespace {

constexpr int kColumns = 32;
constexpr int kLeft = 8;
constexpr int kTop = 380;
constexpr int kPitchX = 30;
constexpr int kPitchY = 24;
constexpr int kCellSize = 20;
// More bytes than a cell ever shows of its text.
constexpr std::size_t kShownBytes = 64;

[[nodiscard]] bool holds(const PaneText& text, const AnsiText& cell) {
    return text.size() == cell.size() && text.bytes().commonPrefix(cell) == cell.size();
}

} // namespace

QString cellToolTip(int code) {
    // NUL adds nothing to its tooltip.
    const AnsiText self = code == 0 ? AnsiText() : AnsiText(1, static_cast<char>(code));
    return QString::number(code) + u':' + toCellString(self);
}

CellGrid::CellGrid(QWidget* area, EditorPlaced placed)
    : QWidget(area), editor_(new LineField(area)), placed_(std::move(placed)) {
    setGeometry(cellRect(0).united(cellRect(kCellCount - 1)));
    // The pointer shows over a cell what it shows over the editor.
    setMouseTracking(true);
    editor_->hide();
    connect(editor_, &LineField::edited, this, [this] {
        if (editedCell_ != kNoControl)
            emit cellEdited(editedCell_, editor_->bytes());
    });
}

QRect CellGrid::cellRect(int code) {
    return {kLeft + kPitchX * (code % kColumns), kTop + kPitchY * (code / kColumns), kCellSize,
            kCellSize};
}

QRect CellGrid::rectInGrid(int code) const {
    return cellRect(code).translated(-pos());
}

int CellGrid::codeAt(QPoint point) const {
    const QPoint onArea = point + pos() - QPoint(kLeft, kTop);
    if (onArea.x() < 0 || onArea.y() < 0 || onArea.x() % kPitchX >= kCellSize ||
        onArea.y() % kPitchY >= kCellSize)
        return kNoControl;
    const int code = onArea.y() / kPitchY * kColumns + onArea.x() / kPitchX;
    return onArea.x() / kPitchX < kColumns && code < kCellCount ? code : kNoControl;
}

void CellGrid::showCells(const CellTexts& cells) {
    cells_ = &cells;
    update();
    // Steps that led to a text the cell no longer has would bring back another.
    for (int code = 0; code < kCellCount; ++code)
        if (kept_[code] && !holds(*kept_[code], cells[code]))
            kept_[code].reset();
    if (editedCell_ != kNoControl && !holds(editor_->text(), cells[editedCell_]))
        editor_->setBytes(cells[editedCell_]);
}

AnsiText CellGrid::text(int code) const {
    return code == editedCell_ ? editor_->bytes() : LineField::held(modelText(code));
}

void CellGrid::highlight(int code) {
    // The timer asks every half second; a cell is repainted only when its colours change.
    if (code == highlighted_)
        return;
    const int before = std::exchange(highlighted_, code);
    for (const int changed : {before, code}) {
        if (changed == kNoControl)
            continue;
        if (changed == editedCell_)
            editor_->setHighlighted(changed == code);
        else
            update(rectInGrid(changed));
    }
}

LineField* CellGrid::editorAt(int code) {
    if (code == editedCell_)
        return editor_;
    PaneText next;
    try {
        next = textFor(code);
    } catch (const std::bad_alloc&) {
        emit editor_->outOfMemory();
        return editor_;
    }
    if (editor_->hasFocus())
        editor_->clearFocus();
    PaneText leftText = editor_->exchangeText(std::move(next));
    if (editedCell_ != kNoControl && (leftText.canUndo() || leftText.canRedo()))
        kept_[editedCell_] = std::move(leftText);
    const int left = std::exchange(editedCell_, code);
    editor_->setGeometry(cellRect(code));
    editor_->setToolTip(cellToolTip(code));
    editor_->setAccessibleName(cellToolTip(code));
    editor_->setHighlighted(code == highlighted_);
    placed_(code, editor_);
    editor_->show();
    if (left != kNoControl)
        update(rectInGrid(left));
    return editor_;
}

PaneText CellGrid::textFor(int code) {
    std::optional<PaneText> kept = std::exchange(kept_[code], std::nullopt);
    // Steps replayed on other bytes than their own would reach outside them.
    if (kept && holds(*kept, modelText(code)))
        return std::move(*kept);
    // The copy is moved in: a huge entry is copied once.
    return LineField::textOf(modelText(code));
}

const AnsiText& CellGrid::modelText(int code) const {
    static const AnsiText kNone;
    return cells_ != nullptr ? (*cells_)[code] : kNone;
}

// A cell is drawn as the editor shows a text set by the program: its panel, its
// text from the start in the font that fits it, vertically centred, and the frame.
void CellGrid::drawCell(QPainter& painter, const CellFace& face, int code) const {
    const QRect cell = rectInGrid(code);
    const QPalette colours = code == highlighted_ ? highlightedColours(palette()) : palette();
    drawFieldPanel(painter, *this, cell, colours);
    const QString shown = toCellString(std::string_view(modelText(code)).substr(0, kShownBytes));
    if (!shown.isEmpty()) {
        const quint32 glyph = face.plainGlyph(shown, textRoom(kCellSize));
        const QFont font = glyph != 0 ? face.font() : fittedFont(face.font(), shown, kCellSize);
        const QFontMetrics metrics(font);
        const QRect contents = cell.adjusted(kFieldTextMargin, 0, -kFieldTextMargin, 0);
        // Vertically centred, from the field's left margin: a set text shows from its start.
        const int top = contents.y() + (contents.height() - metrics.height() + 1) / 2;
        const QPoint origin(contents.x() + kLineEditMargin, top + metrics.ascent());
        painter.save();
        painter.setClipRect(cell);
        painter.setPen(colours.color(QPalette::Text));
        if (glyph != 0) {
            QGlyphRun run;
            run.setRawFont(face.raw());
            run.setGlyphIndexes({glyph});
            run.setPositions({QPointF(0, 0)});
            painter.drawGlyphRun(origin, run);
        } else {
            painter.setFont(font);
            painter.drawText(origin, shown);
        }
        painter.restore();
    }
    drawFieldFrame(painter, cell, colours, false);
}

void CellGrid::paintEvent(QPaintEvent* event) {
    if (!face_ || face_->font() != font())
        face_.emplace(font());
    QPainter painter(this);
    for (int code = 0; code < kCellCount; ++code)
        if (code != editedCell_ && event->rect().intersects(rectInGrid(code)))
            drawCell(painter, *face_, code);
}

bool CellGrid::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int code = codeAt(help->pos());
    if (code == kNoControl) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), cellToolTip(code), this, rectInGrid(code));
    }
    return true;
}

void CellGrid::forward(QMouseEvent* event) {
    QMouseEvent moved(event->type(), editor_->mapFromParent(mapToParent(event->position())),
                      event->scenePosition(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(editor_, &moved);
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    const int code = codeAt(event->position().toPoint());
    if (code == kNoControl) {
        event->ignore();
        return;
    }
    LineField* editor = editorAt(code);
    // A cell whose text could not be had for lack of memory is not edited.
    if (editedCell_ != code)
        return;
    editor->setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    forward(event);
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
    // A press whose release a menu took ends with the first move without a button.
    if (event->buttons() == Qt::NoButton)
        pressed_ = false;
    if (pressed_) {
        forward(event);
        return;
    }
    if (codeAt(event->position().toPoint()) == kNoControl)
        unsetCursor();
    else
        setCursor(Qt::IBeamCursor);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    forward(event);
    pressed_ = false;
}

void CellGrid::contextMenuEvent(QContextMenuEvent* event) {
    const int code = codeAt(event->pos());
    if (code == kNoControl) {
        event->ignore();
        return;
    }
    (void)editorAt(code);
    if (editedCell_ != code)
        return;
    QContextMenuEvent moved(event->reason(), editor_->mapFromParent(mapToParent(event->pos())),
                            event->globalPos(), event->modifiers());
    QCoreApplication::sendEvent(editor_, &moved);
}

} // namespace vexlora::ui
