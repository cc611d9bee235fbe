#pragma once
// The 256 code cells, drawn as a view over the table's cell texts: no cell is a
// widget. The one cell being edited has the editor, a one-line field that moves
// to a cell when the cell is used (clicked, reached by Tab, asked for as a
// control) and takes its text; every other cell is drawn exactly as the editor
// would draw it. Assistive tools see each cell as a named editable text through
// the grid's own accessible interface.

#include "ui/grid/cell_face.hpp"
#include "ui/loop/controls.hpp"
#include "ui/text_field/line_field.hpp"

#include "core/ansi/ansi.hpp"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace vexlora::ui {

class CellGrid : public QWidget {
    Q_OBJECT
  public:
    using CellTexts = std::array<AnsiText, kCellCount>;
    // Called each time the editor moves to a cell, before it is shown or used there.
    using EditorPlaced = std::function<void(int code, LineField* editor)>;

    // The grid lies on `area`, and so does the editor.
    CellGrid(QWidget* area, EditorPlaced placed);

    // Where cell `code` lies on the area.
    [[nodiscard]] static QRect cellRect(int code);

    // Draws the cells from `cells`, which are kept by reference: they stay until
    // the grid goes or is given others. The editor takes its cell's text when it
    // differs; raises no notification. A cell whose text changed loses its history.
    void showCells(const CellTexts& cells);
    // The text of a cell: the editor's while it is on the cell, without NUL.
    [[nodiscard]] AnsiText text(int code) const;
    // The text the cell is drawn from, as the table has it.
    [[nodiscard]] const AnsiText& modelText(int code) const;
    // Gives cell `code` white on blue and the one highlighted before its default colours.
    void highlight(int code);

    // The editor, on cell `code`. An editor with the focus on another cell gives
    // the focus up before it moves. The cell it leaves keeps its text with its
    // history, to be undone when the editor comes back, until the program gives the
    // cell another text. When the cell's text cannot be copied for lack of memory
    // the editor stays where it was, and says so.
    [[nodiscard]] LineField* editorAt(int code);
    [[nodiscard]] LineField* editor() const { return editor_; }
    // The cell the editor is on, kNoControl before its first use.
    [[nodiscard]] int editedCell() const { return editedCell_; }
    // The cell under a point of the grid, kNoControl between cells.
    [[nodiscard]] int codeAt(QPoint point) const;
    [[nodiscard]] QRect rectInGrid(int code) const;

  signals:
    // The user changed cell `code` to `bytes`.
    void cellEdited(int code, const vexlora::AnsiText& bytes);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void drawCell(QPainter& painter, const CellFace& face, int code) const;
    // The moves and the release of a press on a cell follow it to the editor.
    void forward(QMouseEvent* event);

    // The editor's text for cell `code`: the one it left there while that still
    // holds the cell's text, else the cell's text without history.
    [[nodiscard]] PaneText textFor(int code);

    const CellTexts* cells_ = nullptr;
    LineField* editor_;
    // The texts the editor left on cells with steps to undo or redo. Kept in place,
    // so that leaving a cell cannot fail for lack of memory.
    std::array<std::optional<PaneText>, kCellCount> kept_;
    int editedCell_ = kNoControl;
    EditorPlaced placed_;
    // The grid's font as drawn, made at the first paint after the font is set.
    std::optional<CellFace> face_;
    int highlighted_ = kNoControl;
    bool pressed_ = false;
};

// "65:A": the tooltip and the accessible name of a cell, its code and its own character.
[[nodiscard]] QString cellToolTip(int code);

} // namespace vexlora::ui
