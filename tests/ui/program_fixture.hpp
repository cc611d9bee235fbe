#pragma once
// A running program (window, loop and scripted dialogs) for one test.

#include "scripted_dialogs.hpp"
#include "typing.hpp"

#include "ui/grid/cell_grid.hpp"
#include "ui/loop/event_loop.hpp"
#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_pane.hpp"
#include "ui/window/accessibility.hpp"
#include "ui/window/main_window.hpp"

#include <QImage>
#include <QSlider>
#include <QTest>

#include <memory>

namespace vexlora::ui::test {

// Installs what the application installs at its start, before the window is made.
struct ApplicationSetUp {
    ApplicationSetUp() { installAccessibility(); }
};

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
    // The grid's editor, moved to the cell.
    [[nodiscard]] LineField* cell(int code) {
        return qobject_cast<LineField*>(window.control(code));
    }
    // What the cell shows, as characters; the editor stays where it is.
    [[nodiscard]] QString shown(int code) { return toCellString(window.cellText(code)); }
    [[nodiscard]] CellGrid* grid() { return window.findChild<CellGrid*>(); }
    // Whether the cell is drawn white on blue, as the window shows it.
    [[nodiscard]] bool looksHighlighted(int code) {
        const QRect rect = CellGrid::cellRect(code);
        const QImage drawn = window.centralWidget()->grab(rect).toImage();
        // Inside the frame, in the corner the text never reaches.
        const int inside = 2 * static_cast<int>(drawn.devicePixelRatio()) + 1;
        return drawn.pixelColor(drawn.width() - inside, drawn.height() - inside) ==
               QColor(0, 0, 255);
    }
    [[nodiscard]] QSlider* slider() { return window.findChild<QSlider*>("WidthSlider"); }
    void command(CommandId id) { program.handle(Event::commandOf(id)); }

    ApplicationSetUp setUp;
    ScriptedDialogs dialogs;
    MainWindow window;
    Program program;
};

} // namespace vexlora::ui::test
