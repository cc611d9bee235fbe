#pragma once
// A running program (window, loop and scripted dialogs) for one test.

#include "scripted_dialogs.hpp"
#include "typing.hpp"

#include "ui/loop/event_loop.hpp"
#include "ui/window/main_window.hpp"

#include "ui/text_field/text_pane.hpp"
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>

namespace vexlora::ui::test {

struct ProgramFixture {
    explicit ProgramFixture(const std::optional<std::string>& firstParameter = std::nullopt)
        : program(window, dialogs) {
        program.start(firstParameter);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    [[nodiscard]] AppState& app() { return program.state(); }
    [[nodiscard]] TextPane* pane(const char* name) {
        return window.findChild<TextPane*>(QString::fromLatin1(name));
    }
    // The cell's field, made if the cell has none yet.
    [[nodiscard]] QLineEdit* cell(int code) {
        return qobject_cast<QLineEdit*>(window.control(code));
    }
    [[nodiscard]] QSlider* slider() { return window.findChild<QSlider*>("WidthSlider"); }
    void command(CommandId id) { program.handle(Event::commandOf(id)); }

    ScriptedDialogs dialogs;
    MainWindow window;
    Program program;
};

} // namespace vexlora::ui::test
