/*
 * Sets Qt's override cursor at most once per object, however often cover is called, so that the
 * destructor's single restore balances it.
 */
#include "ui/session/busy_cursor.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace vexlora::ui {

BusyCursor::BusyCursor(std::size_t bytes) {
    cover(bytes);
}

void BusyCursor::cover(std::size_t bytes, std::size_t longFrom) {
    if (shown_ || bytes < longFrom || QGuiApplication::instance() == nullptr)
        return;
    shown_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vexlora::ui
