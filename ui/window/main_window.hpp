#pragma once
// The main window: the panes, the width slider, the substitution field, the
// 256 code cells and the menu, each control known by its number.

#include "ui/grid/cell_grid.hpp"
#include "ui/loop/controls.hpp"
#include "ui/loop/event.hpp"
#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_pane.hpp"

#include "core/ansi/ansi.hpp"
#include "core/memory/text_memory.hpp"

#include <QMainWindow>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QSlider;
class QTimer;

namespace vexlora::ui {

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();

    // Shows the window with its outer rectangle centred on the primary screen, and activates it.
    void showCentred();

    // The panes, whose texts the program's session keeps in step.
    [[nodiscard]] TextPane& inputPane() { return *inputPane_; }
    [[nodiscard]] TextPane& outputPane() { return *outputPane_; }
    [[nodiscard]] AnsiText inputText() const { return inputPane_->bytes(); }
    // Both throw (std::bad_alloc, std::length_error) and change nothing when the
    // text cannot be held; neither raises a notification.
    void setInputText(AnsiText bytes) { inputPane_->setBytes(std::move(bytes)); }
    [[nodiscard]] AnsiText outputText() const { return outputPane_->bytes(); }
    // Keeps the first visible line.
    void showOutput(TextMemory bytes) { outputPane_->showBytes(std::move(bytes)); }
    [[nodiscard]] AnsiText cellText(int code) const { return cells_->text(code); }
    // Puts an edited cell's text back; raises no notification.
    void setCellAfterItsEdit(int code, AnsiText bytes);
    // Draws the cells from `cells`, kept by reference (the table's, which lives for
    // the whole run); raises no notification.
    void showCells(const std::array<AnsiText, kCellCount>& cells) { cells_->showCells(cells); }
    [[nodiscard]] AnsiText substitutionText() const { return substitutionField_->bytes(); }
    [[nodiscard]] int sliderPosition() const;
    // Raises no notification.
    void setSliderPosition(int position);

    void setWindowTitleWidth(int width);
    void stopTimer();
    // Gives cell `code` white on blue and the previously highlighted one its default colours.
    void highlightCell(int code);
    [[nodiscard]] std::optional<unsigned char> byteAtInputCaret() const {
        return inputPane_->byteAtCaret();
    }

    // The number of the control with the keyboard focus, kNoControl when none has it.
    [[nodiscard]] int focusedControl() const;
    // For a cell, the grid's editor, moved to the cell.
    [[nodiscard]] QWidget* control(int number) const;
    // The numbers of the controls in Tab order: the panes, the slider, the substitution
    // field, then cells 0 to 255.
    [[nodiscard]] std::vector<int> controlsInOrder() const;
    void sendEditRequest(int number, CommandId request);

  signals:
    // Every notification, command, timer tick, close request and drop.
    void raised(const vexlora::ui::Event& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void placeWindow();
    void setIconOnce();
    void createPanes(QWidget* area);
    void createSlider(QWidget* area);
    void createSubstitutionField(QWidget* area);
    void createCells(QWidget* area);
    void number(QWidget* widget, int control, const QString& name);
    void notify(int control, NotificationType type);

    TextPane* inputPane_ = nullptr;
    TextPane* outputPane_ = nullptr;
    QSlider* slider_ = nullptr;
    LineField* substitutionField_ = nullptr;
    CellGrid* cells_ = nullptr;
    // The numbered controls other than the cells, in creation order.
    std::vector<QWidget*> controls_;
    QTimer* timer_ = nullptr;
    bool frameCentred_ = false;
    bool iconSet_ = false;
};

// The control number a widget carries, kNoControl for any other widget.
[[nodiscard]] int controlNumberOf(const QObject* widget);

} // namespace vexlora::ui
