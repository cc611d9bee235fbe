#pragma once
// The window's menu bar: every item carries its command number as data. The
// keyboard reaches it as on Windows: Alt or F10 selects the bar, the arrows move
// through it, Enter or Down opens a menu, Escape leaves it, and a letter that
// starts a label (with Alt anywhere in the window) opens that menu or picks that
// item, the labels having no marked letter of their own.

#include <QMenuBar>

namespace vexlora::ui {

class MenuBar : public QMenuBar {
    Q_OBJECT
  public:
    explicit MenuBar(QWidget* parent);

    // F10: selects the bar's first menu, or leaves the bar when it is selected.
    void toggleSelection();
    // Opens the next menu whose label starts with `letter`, its first item
    // selected; false when no label does.
    bool openMenuStartingWith(QChar letter);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

[[nodiscard]] MenuBar* createMenuBar(QWidget* parent);

} // namespace vexlora::ui
