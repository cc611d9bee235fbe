#include "ui/window/width_slider.hpp"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionComplex>

namespace vexlora::ui {
namespace {

// Qt's styles take only the groove and the handle for the slider's parts; a
// click on the rest of the area (the tick marks) would do nothing, where a
// trackbar pages from anywhere in its window.
class WholeAreaGrooveStyle : public QProxyStyle {
  public:
    explicit WholeAreaGrooveStyle(const QString& base) : QProxyStyle(base) {}

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position, const QWidget* widget) const override {
        const SubControl hit =
            QProxyStyle::hitTestComplexControl(control, option, position, widget);
        if (control == CC_Slider && hit == SC_None && option->rect.contains(position))
            return SC_SliderGroove;
        return hit;
    }
};

} // namespace

WidthSlider::WidthSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    auto* style = new WholeAreaGrooveStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
}

} // namespace vexlora::ui
