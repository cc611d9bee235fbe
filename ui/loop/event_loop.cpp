#include "ui/loop/event_loop.hpp"

#include "ui/loop/commands.hpp"
#include "ui/loop/keyboard_filter.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/loop/text_loading.hpp"
#include "ui/session/busy_cursor.hpp"
#include "ui/window/accessibility.hpp"
#include "ui/window/charset_folder.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/font_list_reading.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/qt_translations.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <new>
#include <stdexcept>
#include <utility>

namespace vexlora::ui {
namespace {

// Waits until the window system shows the window, a second at most, and paints it.
// Events raised meanwhile wait for the pass to end, as in a dialog.
void paintOnceShown(QWidget& window) {
    constexpr int kLongestWaitMs = 1000;
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below, should the window system stay silent.
    QTimer tick;
    tick.start(10);
    const QWindow* handle = window.windowHandle();
    while (handle != nullptr && !handle->isExposed() && waited.elapsed() < kLongestWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.repaint();
}

// An edit whose output cannot be made is taken back, the cell showing its text again.
void cellEdited(AppState& app, int code, const AnsiText& bytes) {
    if (app.session.cellEdited(code, bytes))
        return;
    showOutOfMemory(app.dialogs);
    app.window.setCellAfterItsEdit(code, app.session.table().cells[static_cast<std::size_t>(code)]);
}

} // namespace

void dispatchEvent(AppState& app, const Event& event, bool escapePressed) {
    // The event that came with the Escape is still handled.
    if (escapePressed)
        app.quit = true;
    if (event.kind == EventKind::FileDrop)
        loadDroppedFiles(app, event.paths);
    if (event.kind == EventKind::CellEdit)
        cellEdited(app, event.control, event.bytes);
    switch (event.kind) {
    case EventKind::Timer:
        highlightCaretCell(app);
        break;
    case EventKind::Command:
        dispatchCommand(app, event.command);
        break;
    case EventKind::CloseRequest:
        app.quit = true;
        break;
    case EventKind::WidthChange:
        if (app.session.widthChanged(event.width)) {
            app.window.setWindowTitleWidth(event.width);
        } else {
            // The message comes over a window that shows the width still in force.
            app.window.setSliderPosition(app.session.width());
            showOutOfMemory(app.dialogs);
        }
        break;
    case EventKind::InputEdit:
        // The session takes back an edit whose output cannot be made.
        if (!app.session.inputEdited(event.edit))
            showOutOfMemory(app.dialogs);
        break;
    case EventKind::Notification:
        // Focus changes of a cell or the input pane refresh too.
        if (event.control >= 0 && event.control <= kInputPane)
            refreshOutput(app);
        break;
    case EventKind::OutOfMemory:
        showOutOfMemory(app.dialogs);
        break;
    case EventKind::CellEdit:
    case EventKind::FileDrop:
    case EventKind::Other:
        break;
    }
}

void highlightCaretCell(AppState& app) {
    if (const std::optional<unsigned char> byte = app.window.byteAtInputCaret())
        app.window.highlightCell(*byte);
}

Program::Program(MainWindow& window, Dialogs& dialogs)
    : app_{window, dialogs}, keyboard_(new KeyboardFilter(window)) {
    showTableCells(app_);
    qApp->installEventFilter(keyboard_);
    connect(&window, &MainWindow::raised, this, &Program::handle);
    connect(keyboard_, &KeyboardFilter::escapePressed, this,
            [this] { handle(Event{EventKind::Other}); });
    // exit() rather than quit(): quit() first asks every window to close, and
    // the window only ever raises a close request.
    connect(
        this, &Program::finished, qApp,
        [] {
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

Program::~Program() {
    qApp->removeEventFilter(keyboard_);
}

void Program::start(const std::optional<std::string>& firstParameter) {
    app_.window.showCentred();
    inPass_ = true;
    // A long load starts once the window shows, not on a black rectangle.
    if (startupBytes(firstParameter) >= kLongWork)
        paintOnceShown(app_.window);
    loadStartupFiles(app_, firstParameter);
    inPass_ = false;
    handleWaiting();
}

void Program::handle(const Event& event) {
    if (ended_)
        return;
    if (inPass_) {
        if (event.kind != EventKind::Timer)
            waiting_.push_back(event);
        return;
    }
    pass(event);
    handleWaiting();
}

void Program::handleWaiting() {
    while (!waiting_.empty() && !ended_) {
        const Event next = std::move(waiting_.front());
        waiting_.pop_front();
        pass(next);
    }
}

void Program::pass(const Event& event) {
    inPass_ = true;
    try {
        dispatchEvent(app_, event, keyboard_->takeEscape());
    } catch (const std::bad_alloc&) {
        // Every command builds its texts before it changes anything.
        showOutOfMemory(app_.dialogs);
    } catch (const std::length_error&) {
        showOutOfMemory(app_.dialogs);
    }
    inPass_ = false;
    if (app_.quit && !ended_) {
        ended_ = true;
        app_.window.stopTimer();
        emit finished();
    }
}

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    FontListReading fonts;
    auto application = std::make_unique<QApplication>(argc, argv);
    fonts.wait();
    installQtTranslations(*application);
    installAccessibility();
    return application;
}

int run(int argc, char** argv) {
    const std::unique_ptr<QApplication> application = makeApplication(argc, argv);
    // Qt has taken the options it knows (-style, -platform, ...) out of the arguments.
    std::optional<std::string> firstParameter;
    if (argc > 1)
        firstParameter = argv[1];
    MainWindow window;
    QtDialogs dialogs(window, bundledCharsetFolder(QCoreApplication::applicationDirPath()));
    Program program(window, dialogs);
    program.start(firstParameter);
    if (!program.state().quit)
        QApplication::exec();
    return 0;
}

} // namespace vexlora::ui
