#include "ui/loop/event_loop.hpp"

#include "core/memory/heap_policy.hpp"
#include "ui/loop/commands.hpp"
#include "ui/loop/keyboard_filter.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/loop/text_loading.hpp"
#include "ui/window/accessibility.hpp"
#include "ui/window/charset_folder.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/font_list_reading.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/qt_translations.hpp"

#include <QApplication>
#include <QThread>

#include <new>
#include <stdexcept>
#include <utility>

namespace vexlora::ui {

void dispatchEvent(AppState& app, const Event& event, bool escapePressed) {
    // The event that came with the Escape is still handled.
    if (escapePressed)
        app.quit = true;
    if (event.kind == EventKind::FileDrop)
        loadDroppedFiles(app, event.paths);
    const bool isNotification = event.kind == EventKind::Notification;
    const bool isCell = isNotification && event.control >= 0 && event.control < kCellCount;
    if (isCell && event.notification == NotificationType::TextChange) {
        // Cell 0 is the exception: typing into it changes the cell, not entry 0.
        const auto code = static_cast<std::size_t>(event.control);
        const AnsiText entry = app.table.entries[code];
        AnsiText cell = app.window.cellText(event.control);
        if (event.control > 0)
            app.table.entries[code] = cell;
        const AnsiText shown = std::exchange(app.table.cells[code], std::move(cell));
        // An edit whose output cannot be made is taken back.
        if (!refreshOutput(app)) {
            app.table.entries[code] = entry;
            app.table.cells[code] = shown;
            app.window.setCellAfterItsEdit(event.control, shown);
        }
    }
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
    case EventKind::Notification:
        if (event.control == kWidthSlider) {
            const int width = app.window.sliderPosition();
            const QString title = app.window.windowTitle();
            app.window.setWindowTitleWidth(width);
            if (refreshOutput(app)) {
                app.width = width;
            } else {
                app.window.setSliderPosition(app.width);
                app.window.setWindowTitle(title);
            }
        } else if (isCell || event.control == kInputPane) {
            // An edit of the input whose output cannot be made is taken back.
            if (!refreshOutput(app) && event.control == kInputPane &&
                event.notification == NotificationType::TextChange)
                app.window.takeBackInputEdit();
        }
        break;
    case EventKind::OutOfMemory:
        showOutOfMemory(app.dialogs);
        break;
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
    keepLargeBlocksForReuse();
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
