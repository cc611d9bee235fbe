/*
 * Presents the cell grid to assistive tools as a group with one editable text per code, though the
 * cells have no widgets of their own. The grid's interface creates a cell's interface when it is
 * first asked for and keeps its id until the grid's interface goes. A cell holds no text: each
 * query goes to the grid's single editor if that is on the cell, and to the table's text
 * otherwise. Selecting or replacing text first moves the editor onto the cell, so such a call also
 * changes which cell is being edited.
 */
#include "ui/grid/cell_accessible.hpp"

#include "ui/grid/cell_grid.hpp"
#include "ui/text_field/text_accessible.hpp"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <array>

namespace vexlora::ui {
namespace {

// One cell: while the editor is on it, its text, caret and selection are the
// editor's; otherwise the table's text with the caret at its start.
class CellAccessible : public QAccessibleInterface, public AccessibleBytes {
  public:
    CellAccessible(CellGrid* grid, int code) : grid_(grid), code_(code) {}

    [[nodiscard]] bool isValid() const override { return grid_ != nullptr; }
    // A cell has no QObject behind it; the grid finds it by its code.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override { return grid_->window()->windowHandle(); }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Description:
            // The code and its character, such as "65:A" for code 65; code 0 gives just "0:".
            return cellToolTip(code_);
        case QAccessible::Value:
            return value();
        default:
            return {};
        }
    }
    using AccessibleBytes::text;
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value)
            replace(0, byteCount(), text);
    }
    [[nodiscard]] QRect rect() const override {
        // rectInGrid() is relative to the grid, while assistive tools expect screen coordinates.
        const QRect cell = grid_->rectInGrid(code_);
        return QRect(grid_->mapToGlobal(cell.topLeft()), cell.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::EditableText; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.editable = true;
        state.focusable = true;
        state.selectableText = true;
        state.focused = edited() && grid_->editor()->hasFocus();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result travels as void*, so each cast has to pick the exact base first: with several
        // bases their addresses within the object can differ.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return nullptr;
    }

  protected:
    [[nodiscard]] std::size_t byteCount() const override {
        return edited() ? editor().text().size() : grid_->modelText(code_).size();
    }
    [[nodiscard]] AnsiText bytesIn(std::size_t from, std::size_t to) const override {
        if (edited())
            return editor().text().bytes().copy(from, to);
        // The range is [from, to), while substr takes a length, hence the difference.
        return grid_->modelText(code_).substr(from, to - from);
    }
    // The editor serves every cell in turn, so its codec also holds for cells it is not on.
    [[nodiscard]] const TextCodec& codec() const override { return grid_->editor()->codec(); }
    [[nodiscard]] std::pair<std::size_t, std::size_t> wordAt(std::size_t pos) const override {
        return edited() ? editor().text().wordAt(pos)
                        : PaneText::wordIn(grid_->modelText(code_), pos);
    }
    [[nodiscard]] std::pair<std::size_t, std::size_t> lineAt(std::size_t) const override {
        return {0, byteCount()};
    }
    [[nodiscard]] std::size_t caret() const override {
        return edited() ? editor().text().caret() : 0;
    }
    [[nodiscard]] std::size_t anchor() const override {
        return edited() ? editor().text().anchor() : 0;
    }
    void select(std::size_t anchor, std::size_t caret) override {
        // editorAt() moves the editor here, but when memory runs out it returns the editor still
        // on its former cell. The check that follows keeps the selection out of that other cell's
        // text.
        LineField* field = grid_->editorAt(code_);
        if (!edited())
            return;
        field->editable().select(anchor, caret);
        field->caretMoved();
    }
    void replace(std::size_t from, std::size_t to, const QString& text) override {
        // The edit below acts on the editor's selection, so the range is selected first; from ==
        // to makes it a plain insertion. select() reports no failure, hence the second look at
        // edited().
        select(from, to);
        if (!edited())
            return;
        if (text.isEmpty())
            grid_->editor()->controllers().deleteSelection();
        else
            grid_->editor()->controllers().insertText(text);
    }
    [[nodiscard]] QRect byteRect(std::size_t pos) const override {
        // Without the editor no single character is measured, so any position gives the whole
        // cell.
        if (!edited())
            return rect();
        const QRect local = editor().characterRect(pos);
        return QRect(editor().mapToGlobal(local.topLeft()), local.size());
    }
    [[nodiscard]] std::size_t byteAt(QPoint global) const override {
        return edited() ? editor().positionAt(editor().mapFromGlobal(global)) : 0;
    }

  private:
    // Asked anew on each call, since the editor can move to another cell between two queries.
    [[nodiscard]] bool edited() const { return grid_->editedCell() == code_; }
    [[nodiscard]] const LineField& editor() const { return *grid_->editor(); }

    // Becomes null when the grid is destroyed, which isValid() then reports.
    QPointer<CellGrid> grid_;
    int code_;
};

class GridAccessible : public QAccessibleWidget {
  public:
    explicit GridAccessible(CellGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {}
    ~GridAccessible() override {
        // The cells were registered one by one, so they are removed by id here; an id of 0 marks a
        // cell never asked for.
        for (const QAccessible::Id id : cells_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }
    GridAccessible(const GridAccessible&) = delete;
    GridAccessible& operator=(const GridAccessible&) = delete;

    [[nodiscard]] int childCount() const override { return kCellCount; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= kCellCount)
            return nullptr;
        QAccessible::Id& id = cells_[static_cast<std::size_t>(index)];
        // Registering hands the new interface to Qt's cache, and keeping the id makes later calls
        // return the same object.
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new CellAccessible(grid(), index));
        return QAccessible::accessibleInterface(id);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        // Looks only at cells already registered, so a search creates none.
        for (int code = 0; code < kCellCount; ++code)
            if (cells_[static_cast<std::size_t>(code)] != 0 &&
                QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(code)]) == child)
                return code;
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        // codeAt() gives kNoControl in the gaps: cells are 20 pixels wide at a pitch of 30, so an
        // offset of 25 hits none.
        const int code = grid()->codeAt(grid()->mapFromGlobal(QPoint(x, y)));
        return code == kNoControl ? nullptr : child(code);
    }

  private:
    [[nodiscard]] CellGrid* grid() const { return static_cast<CellGrid*>(widget()); }

    // Mutable because the const child() fills it in on demand.
    mutable std::array<QAccessible::Id, kCellCount> cells_{};
};

} // namespace

QAccessibleInterface* gridAccessibleOf(QObject* object) {
    if (auto* grid = qobject_cast<CellGrid*>(object))
        return new GridAccessible(grid);
    return nullptr;
}

} // namespace vexlora::ui
