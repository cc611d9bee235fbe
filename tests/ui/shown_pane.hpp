#pragma once
// A pane alone, as large as the window makes it, shown and focused.

#include "ui/text_field/text_pane.hpp"

#include <QWidget>

namespace vexlora::ui::test {

// The pane belongs to `host`.
inline TextPane* showPane(QWidget& host) {
    auto* pane = new TextPane(&host);
    pane->setGeometry(0, 0, 500, 340);
    pane->show();
    host.show();
    pane->setFocus();
    return pane;
}

} // namespace vexlora::ui::test
