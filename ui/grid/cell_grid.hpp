#pragma once
// The 256 code cells. A line edit for each would cost the window a third of its
// start, so the grid draws every cell itself, exactly as its field would look,
// and makes a cell's field (a LineField over it) the first time the cell is
// used: clicked, given the focus, asked for as a control. A field, once made,
// stays. When an assistive tool is active, every field is made at once, so that
// it sees 256 editable texts.

#include "ui/grid/cell_face.hpp"
#include "ui/grid/line_field.hpp"
#include "ui/loop/controls.hpp"

#include "core/ansi/ansi.hpp"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace vexlora::ui {

class CellGrid : public QWidget, public QAccessible::ActivationObserver {
    Q_OBJECT
  public:
    // Called for every field as it is made, before it is shown or used.
    using FieldMade = std::function<void(int code, LineField* field)>;

    // The grid lies on `area`, and so do the fields it makes.
    CellGrid(QWidget* area, FieldMade fieldMade);
    ~CellGrid() override;

    // Where cell `code` lies on the area.
    [[nodiscard]] static QRect cellRect(int code);

    [[nodiscard]] const AnsiText& text(int code) const;
    // Raises no notification.
    void setText(int code, AnsiText bytes);
    // Gives cell `code` white on blue and the one highlighted before its default colours.
    void highlight(int code);
    // The cell's field, made now if it has none yet.
    [[nodiscard]] LineField* field(int code);

    void accessibilityActiveChanged(bool active) override;

  signals:
    // The user changed the text of cell `code` to `bytes`.
    void cellEdited(int code, const vexlora::AnsiText& bytes);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The cell under `point` of the grid, kNoControl between cells.
    [[nodiscard]] int codeAt(QPoint point) const;
    [[nodiscard]] QRect rectInGrid(int code) const;
    void drawCell(QPainter& painter, const CellFace& face, int code) const;
    // A press on a cell without a field goes on to its new field, and the moves and
    // the release of that press follow it there.
    void forward(QMouseEvent* event);

    FieldMade fieldMade_;
    // The text of every cell without a field; a field keeps its own.
    std::array<AnsiText, kCellCount> texts_;
    std::array<LineField*, kCellCount> fields_{};
    // The grid's font as drawn, made at the first paint after the font is set.
    std::optional<CellFace> face_;
    int highlighted_ = kNoControl;
    QPointer<LineField> pressed_;
};

// "65:A": the tooltip of a cell, its code and its own character.
[[nodiscard]] QString cellToolTip(int code);

} // namespace vexlora::ui
