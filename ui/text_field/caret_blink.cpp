/*
 * Flips a lit flag on a timer and calls back after each flip, so that the caret can be drawn anew.
 */
#include "ui/text_field/caret_blink.hpp"

#include <QGuiApplication>
#include <QStyleHints>

namespace vexlora::ui {

CaretBlink::CaretBlink(std::function<void()> repaint) : repaint_(std::move(repaint)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        lit_ = !lit_;
        repaint_();
    });
}

void CaretBlink::restart(bool focused) {
    lit_ = true;
    // The flash time covers one on and one off phase, so 1000 ms flips the caret every 500 ms;
    // zero or less leaves it steadily lit.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (focused && flash > 0)
        timer_.start(flash / 2);
    else
        timer_.stop();
}

void CaretBlink::stop() {
    timer_.stop();
}

} // namespace vexlora::ui
