#pragma once
// Lets assistive tools find the program's own interfaces: the panes and fields
// as editable texts, the grid's cells as named editable texts. Installed once
// when the application starts; more calls are harmless.

namespace vexlora::ui {

void installAccessibility();

} // namespace vexlora::ui
