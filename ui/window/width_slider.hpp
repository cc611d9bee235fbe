#pragma once
// The width slider: a plain horizontal trackbar whose whole area, the row of its
// tick marks included, pages it towards a click.

#include <QSlider>

namespace vexlora::ui {

class WidthSlider : public QSlider {
    Q_OBJECT
  public:
    explicit WidthSlider(QWidget* parent);
};

} // namespace vexlora::ui
