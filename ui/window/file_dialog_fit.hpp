#pragma once
// Qt's file dialog sizes its columns for English texts of its own ("128.88 GB",
// "10/29/81 02:02PM") and its sidebar for no text at all, so the Russian sizes,
// types, dates and places the program shows would be cut short.

class QFileDialog;

namespace vexlora::ui {

// Widens the file list's columns of details to the texts they show, as the folder
// is read and as the list scrolls, the sidebar to its places, and the dialog by
// what they took, as far as the screen allows. What the user narrows stays so
// until a wider text comes into view.
void fitDetailsAndPlaces(QFileDialog& dialog);

} // namespace vexlora::ui
