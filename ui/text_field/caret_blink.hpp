#pragma once
// The caret's blinking, at the platform's rate, while its field has the focus.

#include <QTimer>

#include <functional>

class QWidget;

namespace vexlora::ui {

class CaretBlink {
  public:
    // `repaint` draws the caret anew once it went on or off.
    explicit CaretBlink(std::function<void()> repaint);

    [[nodiscard]] bool lit() const { return lit_; }
    // Shows the caret and starts its blinking anew, when `focused`.
    void restart(bool focused);
    void stop();

  private:
    QTimer timer_;
    bool lit_ = true;
    std::function<void()> repaint_;
};

} // namespace vexlora::ui
