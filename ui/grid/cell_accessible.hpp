#pragma once
// What assistive tools see of the code cells: the grid as a group of 256 editable
// texts, each named by its code and character, read from the table and edited
// through the grid's editor. No cell needs a widget for it.

class QAccessibleInterface;
class QObject;

namespace vexlora::ui {

// The grid's interface, nothing for any other object.
[[nodiscard]] QAccessibleInterface* gridAccessibleOf(QObject* object);

} // namespace vexlora::ui
