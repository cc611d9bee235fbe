#pragma once
// The program's loop: every event the window raises makes one pass, handled
// to its end before the next one.

#include "ui/loop/app_state.hpp"
#include "ui/loop/event.hpp"

#include <QApplication>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace vexlora::ui {

class KeyboardFilter;

// One pass of the loop for an event, in this order: the Escape check, a
// drop, the copy of an edited cell 1..255 into its entry, then the timer,
// command, close and notification handling.
void dispatchEvent(AppState& app, const Event& event, bool escapePressed);

// The timer's work: the cell of the byte right of the input caret turns white
// on blue; nothing changes with the caret at the end.
void highlightCaretCell(AppState& app);

// The window, its dialogs and state, wired into the loop.
class Program : public QObject {
    Q_OBJECT
  public:
    // Creates the window with the Identity set; `dialogs` must outlive the program.
    Program(MainWindow& window, Dialogs& dialogs);
    ~Program() override;

    // Shows the window and loads the start-up files.
    void start(const std::optional<std::string>& firstParameter);
    [[nodiscard]] AppState& state() { return app_; }

    // One pass. An event raised while a pass runs (inside a modal dialog)
    // waits for its end; timer ticks in that time are dropped.
    void handle(const Event& event);

  signals:
    // The loop has ended (Escape, the close request or "Выход"): the running
    // event loop of the application is left with exit code 0.
    void finished();

  private:
    void pass(const Event& event);
    void handleWaiting();

    AppState app_;
    KeyboardFilter* keyboard_;
    std::deque<Event> waiting_;
    bool inPass_ = false;
    bool ended_ = false;
};

// The application object as the program makes it: the font list read alongside,
// Qt's own texts in Russian. Qt takes the options it knows out of the arguments.
[[nodiscard]] std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);
// Start-up, loop and end; the exit code is always 0.
[[nodiscard]] int run(int argc, char** argv);

} // namespace vexlora::ui
