#pragma once
// The modal dialogs the commands show, behind one seam so tests can answer them.

#include "core/ansi/ansi.hpp"

#include <QString>

#include <string>

namespace vexlora::ui {

class MainWindow;

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A message box with one OK button and no icon.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // A path in the platform's encoding; empty when the dialog was cancelled.
    [[nodiscard]] virtual std::string askSaveFileName() = 0;
    [[nodiscard]] virtual std::string askOpenFileName() = 0;
    // The answer to the split prompt; empty for Escape or the close box.
    [[nodiscard]] virtual AnsiText askLineWidth() = 0;
};

// The real dialogs, modal to the whole program.
class QtDialogs : public Dialogs {
  public:
    // `charsetFolder`, the bundled charsets, is a place of the file dialogs' sidebar;
    // none when empty.
    explicit QtDialogs(MainWindow& window, QString charsetFolder = {})
        : window_(window), charsetFolder_(std::move(charsetFolder)) {}
    void showMessage(const QString& title, const QString& text) override;
    [[nodiscard]] std::string askSaveFileName() override;
    [[nodiscard]] std::string askOpenFileName() override;
    [[nodiscard]] AnsiText askLineWidth() override;

  private:
    [[nodiscard]] std::string askFileName(const QString& title, bool saving);
    // Without a window manager the window is not re-activated after a modal
    // dialog, and the focused field would never get its focus back.
    void reactivateWindow();

    MainWindow& window_;
    QString charsetFolder_;
};

// The message for a text that needs more memory than there is.
void showOutOfMemory(Dialogs& dialogs);

// A path as the user sees it in a message.
[[nodiscard]] QString displayedPath(const std::string& path);

} // namespace vexlora::ui
