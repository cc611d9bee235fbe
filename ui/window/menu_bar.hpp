#pragma once
// The window's menu bar: every item carries its command number as data.

#include <QMenuBar>

namespace vexlora::ui {

[[nodiscard]] QMenuBar* createMenuBar(QWidget* parent);

} // namespace vexlora::ui
