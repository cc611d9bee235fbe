#include "ui/grid/cell_grid.hpp"

#include "ui/grid/cell_look.hpp"
#include "ui/text_field/ansi_qstring.hpp"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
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

} // namespace

QString cellToolTip(int code) {
    // NUL adds nothing to its tooltip.
    const AnsiText self = code == 0 ? AnsiText() : AnsiText(1, static_cast<char>(code));
    return QString::number(code) + u':' + toCellString(self);
}

CellGrid::CellGrid(QWidget* area, FieldMade fieldMade)
    : QWidget(area), fieldMade_(std::move(fieldMade)) {
    setGeometry(cellRect(0).united(cellRect(kCellCount - 1)));
    // The pointer shows over a cell what it would show over its field.
    setMouseTracking(true);
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        accessibilityActiveChanged(true);
}

CellGrid::~CellGrid() {
    QAccessible::removeActivationObserver(this);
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

const AnsiText& CellGrid::text(int code) const {
    return fields_[code] != nullptr ? fields_[code]->bytes() : texts_[code];
}

void CellGrid::setText(int code, AnsiText bytes) {
    if (fields_[code] != nullptr) {
        fields_[code]->setBytes(std::move(bytes));
        return;
    }
    texts_[code] = LineField::held(std::move(bytes));
    update(rectInGrid(code));
}

void CellGrid::highlight(int code) {
    // The timer asks every half second; a cell is repainted only when its colours change.
    if (code == highlighted_)
        return;
    const int before = std::exchange(highlighted_, code);
    for (const int changed : {before, code}) {
        if (changed == kNoControl)
            continue;
        if (fields_[changed] != nullptr)
            fields_[changed]->setHighlighted(changed == code);
        else
            update(rectInGrid(changed));
    }
}

LineField* CellGrid::field(int code) {
    if (fields_[code] != nullptr)
        return fields_[code];
    auto* made = new LineField(parentWidget());
    made->setGeometry(cellRect(code));
    made->setToolTip(cellToolTip(code));
    // The field keeps the text from now on: a huge entry is moved, never copied.
    made->setBytes(std::exchange(texts_[code], AnsiText()));
    made->setHighlighted(code == highlighted_);
    fields_[code] = made;
    connect(made, &LineField::edited, this,
            [this, code, made] { emit cellEdited(code, made->bytes()); });
    fieldMade_(code, made);
    made->show();
    return made;
}

void CellGrid::accessibilityActiveChanged(bool active) {
    if (!active)
        return;
    for (int code = 0; code < kCellCount; ++code)
        (void)field(code);
}

// A cell is drawn as a fresh field shows it: its panel, its text from the start
// in the font that fits it, vertically centred, and the frame.
void CellGrid::drawCell(QPainter& painter, const CellFace& face, int code) const {
    const QRect cell = rectInGrid(code);
    const QPalette colours = code == highlighted_ ? highlightedColours(palette()) : palette();
    QStyleOptionFrame panel;
    panel.initFrom(this);
    // The pointer over the grid is over one cell at most, and a fresh field has no hover state.
    panel.state &= ~QStyle::State_MouseOver;
    panel.state |= QStyle::State_Sunken;
    panel.rect = cell;
    panel.palette = colours;
    panel.lineWidth = 0;
    panel.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QString shown =
        toCellString(std::string_view(texts_[code]).substr(0, LineField::kPieceLength));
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
        if (fields_[code] == nullptr && event->rect().intersects(rectInGrid(code)))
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
    QMouseEvent moved(event->type(), pressed_->mapFromParent(mapToParent(event->position())),
                      event->scenePosition(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(pressed_, &moved);
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    const int code = codeAt(event->position().toPoint());
    if (code == kNoControl) {
        event->ignore();
        return;
    }
    pressed_ = field(code);
    pressed_->setFocus(Qt::MouseFocusReason);
    forward(event);
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
    // A press whose release a menu took ends with the first move without a button.
    if (event->buttons() == Qt::NoButton)
        pressed_ = nullptr;
    if (pressed_ != nullptr) {
        forward(event);
        return;
    }
    if (codeAt(event->position().toPoint()) == kNoControl)
        unsetCursor();
    else
        setCursor(Qt::IBeamCursor);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ == nullptr)
        return;
    forward(event);
    pressed_ = nullptr;
}

void CellGrid::contextMenuEvent(QContextMenuEvent* event) {
    const int code = codeAt(event->pos());
    if (code == kNoControl) {
        event->ignore();
        return;
    }
    LineField* target = field(code);
    QContextMenuEvent moved(event->reason(), target->mapFromParent(mapToParent(event->pos())),
                            event->globalPos(), event->modifiers());
    QCoreApplication::sendEvent(target, &moved);
}

} // namespace vexlora::ui
