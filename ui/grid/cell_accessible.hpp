#pragma once
// What assistive tools see of the code cells: the grid as a group of 256 editable
// texts, each named by its code and character, read from the table and edited
// through the grid's editor. No cell needs a widget for it.

namespace vexlora::ui {

// Lets Qt's accessibility find the grid's interface; once is enough, more is harmless.
void installGridAccessibility();

} // namespace vexlora::ui
