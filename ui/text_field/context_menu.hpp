#pragma once
// A text's context menu: the entries of Qt's own text fields, named by Qt's
// translations of them, each enabled when it applies.

#include <QPoint>

namespace vexlora::ui {

class TextControllers;
class TextView;

// How the menu names its entries: with the translations of a Qt text field's
// class, and with or without their shortcuts.
struct MenuTexts {
    const char* context;
    bool withShortcuts;
};

// Shows the menu at `globalPos`; its entries act through `controllers`.
void showContextMenu(TextView& view, TextControllers& controllers, bool canPaste, MenuTexts texts,
                     QPoint globalPos);

} // namespace vexlora::ui
