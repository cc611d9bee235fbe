#pragma once
// The window's keyboard table: Tab and Shift+Tab move the focus through the
// numbered controls, Ctrl+A reaches command 15 instead of the fields' own
// select-all, F10 and Alt with a label's first letter reach the menu bar, and an
// Escape pressed in the window, outside the menus, is latched for the loop.

#include <QObject>

class QKeyEvent;

namespace vexlora::ui {

class MainWindow;

class KeyboardFilter : public QObject {
    Q_OBJECT
  public:
    explicit KeyboardFilter(MainWindow& window);

    // Whether Escape was pressed since the previous call.
    [[nodiscard]] bool takeEscape();

  signals:
    // Escape was pressed in the window: the key press makes a pass of the loop.
    void escapePressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    [[nodiscard]] bool isInWindow(const QObject* watched) const;
    // F10 and Alt+letter; false for any other key, or a letter no menu starts with.
    bool reachMenuBar(const QKeyEvent& key);
    void moveFocus(bool forward);

    MainWindow& window_;
    bool escapeLatched_ = false;
};

} // namespace vexlora::ui
