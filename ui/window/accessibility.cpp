/*
 * Hooks one factory into Qt's accessibility, which tries an object as a text first, then as a
 * grid.
 */
#include "ui/window/accessibility.hpp"

#include "ui/grid/cell_accessible.hpp"
#include "ui/text_field/text_accessible.hpp"

#include <QAccessible>

namespace vexlora::ui {

namespace {

QAccessibleInterface* factory(const QString&, QObject* object) {
    QAccessibleInterface* text = textAccessibleOf(object);
    return text != nullptr ? text : gridAccessibleOf(object);
}

} // namespace

void installAccessibility() {
    // The static's initializer runs only once, so later calls never register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace vexlora::ui
