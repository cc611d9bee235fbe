// The window as created: controls, their places and texts, the menu, fonts,
// tooltips, and the keyboard table.

#include "program_fixture.hpp"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// Builds a new program and window for each test and compares what it finds with fixed
// expectations: geometry, texts, menus, fonts and focus order. The later tests drive the window
// with simulated keys or a triggered menu action, then read the result back through the fixture,
// either as cell and pane text or as the program's own state. Menus are first flattened into label
// and number pairs, with negative numbers for separators and submenus, so a whole menu can be
// compared entry by entry. No test relies on what another one left behind.
struct Item {
    QString label; // empty: a separator
    int id;
};

// The visible labels and command numbers of a menu, separators as empty labels.
std::vector<Item> itemsOf(const QMenu* menu) {
    // Each action gives exactly one entry, so positions here match positions in the menu. A
    // separator becomes -1 and an entry that opens a submenu -2, both outside the range of real
    // command numbers, which start at 0. Submenus are not descended into; a caller flattens them
    // separately.
    std::vector<Item> items;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            items.push_back({QString(), -1});
        else if (action->menu() != nullptr)
            items.push_back({action->text(), -2});
        else
            items.push_back({action->text(), action->data().toInt()});
    }
    return items;
}

} // namespace

// Qt Test runs every private slot as a test, apart from init, cleanup and the _data slots that
// supply rows. The class is declared in a source file, so the generated .moc has to be included at
// the end for the slots to be found.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

  private slots:
    // Runs before every test and also before every data row, so focus, texts and table start out
    // the same each time.
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    // Destroys the old window before the next init. Assignment alone would build the new fixture
    // first and have two windows alive at once, competing for the focus.
    void cleanup() { f_.reset(); }

    void windowHasTitleAndFixedClientSize() {
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3.2a"));
        QCOMPARE(f_->window.size(), QSize(1000, 640));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(f_->window.minimumSize(), f_->window.maximumSize());
        const Qt::WindowFlags flags = f_->window.windowFlags();
        // Only the hints asked for: without CustomizeWindowHint Qt would add a maximise button.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The menu bar takes its height from the client area.
        const QWidget* area = f_->window.centralWidget();
        // The 640 pixels include the menu bar, so the central widget starts below the bar and gets
        // only what is left. Positions of controls are counted from that widget, not from the
        // window's top edge.
        QCOMPARE(area->y(), f_->window.menuBar()->height());
        QCOMPARE(area->height(), 640 - f_->window.menuBar()->height());
    }

    // Set once the window has shown its content, well before the fallback's half second.
    void theWindowHasItsIconOnceItIsPainted() {
        QVERIFY(QTest::qWaitForWindowExposed(&f_->window));
        // The limit has to stay below the fallback's half second. A longer wait could let the
        // fallback supply the icon and hide a painting path that never did.
        QTRY_VERIFY_WITH_TIMEOUT(!f_->window.windowIcon().pixmap(32).isNull(), 300);
    }

    // The first and last cell, the end of the first row and one cell inside the grid are enough to
    // pin down the grid's origin and both of its steps.
    void controlsSitWhereTheyAreNumbered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("InputPane") << "InputPane" << 256 << QRect(0, 0, 500, 340);
        QTest::newRow("OutputPane") << "OutputPane" << 257 << QRect(500, 0, 500, 340);
        QTest::newRow("WidthSlider") << "WidthSlider" << 301 << QRect(500, 350, 500, 20);
        QTest::newRow("SubstitutionField") << "SubstitutionField" << 300 << QRect(10, 590, 950, 20);
        QTest::newRow("cell0") << "cell0" << 0 << QRect(8, 380, 20, 20);
        QTest::newRow("cell31") << "cell31" << 31 << QRect(938, 380, 20, 20);
        // Cells run 32 to a row, 30 pixels apart across and 24 down, from (8, 380). Number 65 is 2
        // * 32 + 1, so x is 8 + 30 = 38 and y is 380 + 48 = 428.
        QTest::newRow("cell65 row 2 column 1") << "cell65" << 65 << QRect(38, 428, 20, 20);
        QTest::newRow("cell255") << "cell255" << 255 << QRect(938, 548, 20, 20);
    }
    // Looks each control up by number and by object name, and turns the widget back into its
    // number, so the mappings cannot drift apart.
    void controlsSitWhereTheyAreNumbered() {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QRect, geometry);
        QWidget* widget = f_->window.control(number);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->objectName(), name);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(controlNumberOf(widget), number);
        QCOMPARE(f_->window.findChild<QWidget*>(name), widget);
    }

    void initialContents() {
        QCOMPARE(f_->window.inputText(), AnsiText());
        QCOMPARE(f_->window.outputText(), AnsiText());
        QCOMPARE(f_->slider()->minimum(), 0);
        QCOMPARE(f_->slider()->maximum(), 80);
        QCOMPARE(f_->slider()->value(), 0);
        QCOMPARE(f_->window.substitutionText(), AnsiText("podst"));
        // Cell 0 shows a visible mark in place of the zero character, which is why the loop below
        // starts at 1.
        QCOMPARE(f_->shown(0), QStringLiteral("{0}"));
        QCOMPARE(f_->shown(32), QStringLiteral(" "));
        QCOMPARE(f_->shown(255), QStringLiteral("я"));
        // Every other cell starts out holding its own code as a single byte, so the table at first
        // changes nothing. From 128 up the cast may give a negative char, but the byte is the
        // same.
        for (int code = 1; code < 256; ++code)
            QCOMPARE(f_->window.cellText(code), AnsiText(1, static_cast<char>(code)));
    }

    void tooltips() {
        QCOMPARE(f_->cell(65)->toolTip(), QStringLiteral("65:A"));
        // Code 0 has no character to show, so nothing follows the colon.
        QCOMPARE(f_->cell(0)->toolTip(), QStringLiteral("0:"));
        QCOMPARE(f_->cell(192)->toolTip(), QStringLiteral("192:А"));
        QCOMPARE(f_->window.control(kSubstitutionField)->toolTip(), QStringLiteral("Подстановка"));
    }

    void assistiveToolsHearEachControlByItsRussianName() {
        // A control without an accessible interface gives an empty string, so the comparison fails
        // with a readable message and no null pointer is used.
        const auto named = [](QObject* control) {
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(control);
            return seen != nullptr ? seen->text(QAccessible::Name) : QString();
        };
        QCOMPARE(named(f_->pane("InputPane")), QStringLiteral("Исходный текст"));
        QCOMPARE(named(f_->pane("OutputPane")), QStringLiteral("Результат"));
        QCOMPARE(named(f_->slider()), QStringLiteral("Ширина строки"));
        QCOMPARE(named(f_->window.control(kSubstitutionField)), QStringLiteral("Подстановка"));
        QCOMPARE(named(f_->cell(193)), QStringLiteral("193:Б"));
        // The slider tells its position as text.
        f_->slider()->setValue(40);
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(f_->slider());
        QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("40"));
    }

    void panesUseAnEightPointCourierFace() {
        for (const char* name : {"InputPane", "OutputPane"}) {
            const QFont font = f_->pane(name)->font();
            // QFontInfo tells which font was really picked, while QFont only repeats what was
            // asked for. The test therefore needs Liberation Mono to be available to Qt.
            QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Mono"));
            // Eight points in pixels, rounded to nearest by adding half of 72 before dividing. At
            // 96 dpi this is (768 + 36) / 72 = 11, where plain division would give 10.
            QCOMPARE(font.pixelSize(), (8 * f_->window.logicalDpiY() + 36) / 72);
            QVERIFY(QFontInfo(font).fixedPitch());
        }
    }

    void menuHasEveryLabelAndNumberInOrder() {
        const QList<QAction*> menus = f_->window.menuBar()->actions();
        QCOMPARE(menus.size(), 3);
        // One list per menu of the bar, in order. The numbers do not follow the order on screen:
        // cutting is 13 and stands above pasting, which is 12.
        const std::vector<std::vector<Item>> expected = {
            {{"Сохранить набор...", 0}, {"Открыть набор...", 1}, {"", -1}, {"Выход", 2}},
            {{"Вырезать\tCtrl+X", 13},
             {"Копировать\tCtrl+C", 14},
             {"", -1},
             {"Вставить\tCtrl+V", 12},
             {"", -1},
             {"Выбрать все\tCtrl+A", 15},
             {"", -1}},
            {{"Простой набор", 4},
             {"", -1},
             {"Подстановка", 3},
             {"", -1},
             {"Убрать коды 0-31", 5},
             {"Убрать коды 0-31 кроме 09/10/13", 6},
             {"", -1},
             {"qwerty/яверты", 8},
             {"QWERTY/ЯВЕРТЫ", 7},
             {"", -1},
             {"Разбить длиной N...", 9},
             {"CAPS LOCK", -2}},
        };
        const QString titles[] = {"Файло", "Правка", "Текст"};
        for (int m = 0; m < 3; ++m) {
            QCOMPARE(menus[m]->text(), titles[m]);
            const std::vector<Item> items = itemsOf(menus[m]->menu());
            // Has to come before the loop: a failed QCOMPARE leaves the test, so expected is never
            // indexed past its end.
            QCOMPARE(items.size(), expected[m].size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                QCOMPARE(items[i].label, expected[m][i].label);
                QCOMPARE(items[i].id, expected[m][i].id);
            }
        }
        // The submenu is reached as the last entry of the third menu, the one listed above with
        // -2.
        const QMenu* caps = menus[2]->menu()->actions().constLast()->menu();
        const std::vector<Item> capsItems = itemsOf(caps);
        QCOMPARE(capsItems.size(), 2u);
        QCOMPARE(capsItems[0].label, QStringLiteral("После точки(.)"));
        QCOMPARE(capsItems[0].id, 10);
        QCOMPARE(capsItems[1].label, QStringLiteral("после пробела"));
        QCOMPARE(capsItems[1].id, 11);
    }

    void menuItemRaisesItsCommand() {
        f_->window.setInputText("a\tb");
        QAction* blank = nullptr;
        // An action without data reads as 0 and so cannot be mistaken for number 5.
        for (QAction* action : f_->window.findChildren<QAction*>())
            if (action->data().toInt() == 5 && !action->isSeparator())
                blank = action;
        QVERIFY(blank != nullptr);
        blank->trigger();
        // The tab's cell has become a blank and the output already follows it. Nothing is waited
        // for, so the command must be finished, refresh included, when trigger() returns.
        QCOMPARE(f_->window.cellText(9), AnsiText(" "));
        QCOMPARE(f_->window.outputText(), AnsiText("a b"));
    }

    void tabWalksThePanesSliderFieldThenTheCellsAndWraps() {
        const std::vector<int> order = f_->window.controlsInOrder();
        // Four controls and 256 cells. Cell n therefore stands at position n + 4, and cell 255 at
        // 259.
        QCOMPARE(order.size(), 260u);
        QCOMPARE(order[0], kInputPane);
        QCOMPARE(order[1], kOutputPane);
        QCOMPARE(order[2], kWidthSlider);
        QCOMPARE(order[3], kSubstitutionField);
        QCOMPARE(order[4], 0);
        QCOMPARE(order[259], 255);

        QWidget* input = f_->pane("InputPane");
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_->pane("OutputPane"));
        // The pane must hand Tab on as a move of the focus; a tab typed into the text would show
        // up here.
        QCOMPARE(f_->window.inputText(), AnsiText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_->slider());

        f_->cell(255)->setFocus();
        QTest::keyClick(f_->cell(255), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), input);
        QTest::keyClick(input, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f_->cell(255));
        // Neither Tab nor Shift+Tab may have changed the cell they passed through.
        QCOMPARE(f_->window.cellText(255), AnsiText("\xFF"));
    }

    void ctrlASelectsAllThroughTheCommandButNotInCellZero() {
        QSignalSpy commands(&f_->window, &MainWindow::raised);
        LineField* cell = f_->cell(65);
        cell->setFocus();
        // Places the caret before the key is pressed, so that the selection checked next is the
        // work of Ctrl+A and not of the focus arriving.
        cell->editable().setCaret(0, false);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(cell->text().selectedText(), AnsiText("A"));
        // Searches all recorded events, since the focus changes may have raised others before the
        // command.
        const auto raisedSelectAll = [&commands] {
            for (const QList<QVariant>& args : commands) {
                const auto event = args[0].value<Event>();
                if (event.kind == EventKind::Command && event.command == CommandId::SelectAll)
                    return true;
            }
            return false;
        };
        QVERIFY(raisedSelectAll());

        LineField* zero = f_->cell(0);
        zero->setFocus();
        zero->editable().setCaret(1, false);
        QTest::keyClick(zero, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!zero->text().hasSelection());

        TextPane* input = f_->pane("InputPane");
        input->setFocus();
        f_->window.setInputText("one\r\ntwo");
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        // The line break is selected as its two characters, along with both lines.
        QCOMPARE(input->text().selectedText(), AnsiText("one\r\ntwo"));
    }

    // Cell 70 starts as "F". Cutting empties it and two pastes make "FF", which the program's
    // table must follow as well as the field.
    void ctrlXcvStayTheFieldsOwn() {
        LineField* cell = f_->cell(70);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClick(cell, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(f_->window.cellText(70), AnsiText());
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f_->window.cellText(70), AnsiText("FF"));
        QCOMPARE(f_->app().session.table().entries[70], AnsiText("FF"));
    }

    void escapeInTheWindowEndsTheProgram() {
        QSignalSpy finished(&f_->program, &Program::finished);
        QTest::keyClick(f_->cell(3), Qt::Key_Escape);
        // Exactly one signal, so ending the program is not announced twice.
        QCOMPARE(finished.count(), 1);
        QVERIFY(f_->app().quit);
        QVERIFY(!f_->window.findChild<QTimer*>("CaretTimer")->isActive());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
