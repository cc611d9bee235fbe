#pragma once
// What a widget has drawn, read from its pixels: where it put anything other
// than its background.

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <vector>

namespace vexlora::ui::test {

struct Ink {
    int rows = 0;    // pixel rows holding ink
    int columns = 0; // pixel columns holding ink
    int top = -1;    // the first row holding ink, -1 for none
};

// The ink in `area` of `widget` (its whole rectangle when empty), against the
// widget's base colour, the background of text.
inline Ink inkIn(QWidget* widget, QRect area = {}) {
    const QImage drawn = widget->grab(area.isEmpty() ? widget->rect() : area).toImage();
    const QColor background = widget->palette().color(QPalette::Base);
    Ink ink;
    std::vector<bool> inkedColumns(static_cast<std::size_t>(drawn.width()), false);
    for (int y = 0; y < drawn.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y) != background) {
                inked = true;
                inkedColumns[static_cast<std::size_t>(x)] = true;
            }
        }
        if (inked && ink.top < 0)
            ink.top = y;
        ink.rows += inked ? 1 : 0;
    }
    for (const bool inked : inkedColumns)
        ink.columns += inked ? 1 : 0;
    return ink;
}

} // namespace vexlora::ui::test
