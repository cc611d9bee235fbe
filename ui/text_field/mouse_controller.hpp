#pragma once
// What the mouse does in a text: a press places the caret (with Shift it extends
// the selection), a drag selects and, beyond the text's edge, scrolls on as the
// selection grows, a double click selects a word and a third click the line (in a
// one-line text, all of it); the middle button pastes the primary selection.

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

class QMouseEvent;

namespace vexlora::ui {

class ClipboardController;
class PrimarySelection;
class TextView;

class MouseController {
  public:
    MouseController(TextView& view, ClipboardController& clipboard, PrimarySelection& primary);

    // A press, move, release or double click on a widget at `offset` in the view's.
    void handle(const QMouseEvent& event, QPoint offset);

  private:
    void press(const QMouseEvent& event, QPoint at);
    void move(const QMouseEvent& event, QPoint at);
    void release(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event, QPoint at);
    [[nodiscard]] bool isThirdClick(QPoint at) const;
    void selectLine(std::size_t at);

    TextView& view_;
    ClipboardController& clipboard_;
    PrimarySelection& primary_;
    QTimer dragScroll_;
    QPoint dragPoint_;
    bool selecting_ = false;
    // When and where the last double click was, for a third click to select the line.
    QElapsedTimer doubleClicked_;
    QPoint doubleClickPoint_;
};

} // namespace vexlora::ui
