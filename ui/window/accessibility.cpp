#include "ui/window/accessibility.hpp"

#include "ui/grid/cell_accessible.hpp"
#include "ui/text_field/text_accessible.hpp"

namespace vexlora::ui {

void installAccessibility() {
    installTextAccessibility();
    installGridAccessibility();
}

} // namespace vexlora::ui
