#include "ui/session/busy_cursor.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace vexlora::ui {

BusyCursor::BusyCursor(std::size_t bytes)
    : shown_(bytes >= kLongWork && QGuiApplication::instance() != nullptr) {
    if (shown_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vexlora::ui
