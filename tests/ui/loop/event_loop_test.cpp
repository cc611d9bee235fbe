// The loop's passes: the order of their steps, cell edits, the caret highlight,
// the refresh, edit requests and the ways to end.

#include "program_fixture.hpp"
#include "support/pane_model.hpp"

#include "ui/text_field/ansi_qstring.hpp"

#include "core/decode/decode.hpp"
#include "core/tools/tools.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;
using vexlora::test::PaneModel;

namespace {

[[nodiscard]] AnsiText lines(int count) {
    AnsiText text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

// The tests drive the program at three depths: dispatchEvent() runs one pass directly on the app,
// program.handle() hands an event to the program, and keys, menu commands and focus changes go
// through the real widgets. The results are read back from the window's two panes and from the
// session's table. Setting the input with setInputText() does not refresh the output, so many
// tests change the input quietly and then see which action brings the output up to date.
class EventLoopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

  private slots:
    // A new fixture for each test function and data row keeps table edits, the quit flag and the
    // highlight from leaking between them. The clipboard belongs to the application and does
    // survive, so the tests that read it set it first.
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { f_.reset(); }

    // The last argument of dispatchEvent() reports Escape for the pass. It sets quit, yet the
    // event that came along is still carried out: cell 120 is "x", so "xyz" comes out as "Qyz".
    void escapeDoesNotStopTheEventOfItsPass() {
        f_->window.setInputText("xyz");
        dispatchEvent(f_->app(), Event::cellEditOf(120, "Q"), true);
        QVERIFY(f_->app().quit);
        QCOMPARE(f_->app().session.table().entries[120], AnsiText("Q"));
        QCOMPARE(f_->window.outputText(), AnsiText("Qyz"));

        QTemporaryDir dir;
        const std::string path = dir.filePath("dropped.txt").toStdString();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the drop reads it.
        std::ofstream(path) << "dropped";
        // Cleared so that the check below proves this pass set it, not the one before.
        f_->app().quit = false;
        dispatchEvent(f_->app(), Event::dropOf({path}), true);
        QVERIFY(f_->app().quit);
        QCOMPARE(f_->window.inputText(), AnsiText("dropped"));
    }

    // Return puts two bytes, CR and LF, into the input. The upper layout turns a, b and c into C0,
    // C1 and D6 and leaves the line break as it is.
    void typingIntoTheInputPaneRefreshes() {
        f_->command(CommandId::UpperLayout);
        f_->window.setInputText("ab");
        TextPane* input = f_->pane("InputPane");
        input->setFocus();
        input->setCaret(input->text().size());
        QTest::keyClicks(input, "c");
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f_->window.inputText(), AnsiText("abc\r\n"));
        QCOMPARE(f_->window.outputText(), AnsiText("\xC0\xC1\xD6\r\n"));
    }

    // The Cyrillic letter is the single byte D9 in Windows-1251. It has to reach both arrays:
    // entries, which decoding uses, and cells, which holds the cell's own text.
    void typingIntoACellSetsItsEntryAndRefreshes() {
        f_->window.setInputText("xyz");
        LineField* cell = f_->cell(120);
        cell->setFocus();
        cell->selectAll();
        typeText(cell, QStringLiteral("Щ"));
        QCOMPARE(f_->app().session.table().entries[120], AnsiText("\xD9"));
        QCOMPARE(f_->app().session.table().cells[120], AnsiText("\xD9"));
        QCOMPARE(f_->window.outputText(), AnsiText("\xD9yz"));
    }

    // Cell zero is the case where the two arrays part: the typed "N" stays in cells[0] while
    // entries[0] keeps "{0}".
    void typingIntoCellZeroKeepsEntryZeroButRefreshes() {
        f_->window.setInputText("Abc");
        f_->command(CommandId::CapitaliseWords);
        QCOMPARE(f_->window.outputText(), AnsiText("Abc"));
        // The output still shows "Abc" from the tool after this, so the "abc" at the end can only
        // come from a refresh caused by the edit of cell zero.
        f_->window.setInputText("abc");
        LineField* zero = f_->cell(0);
        zero->setFocus();
        zero->selectAll();
        QTest::keyClicks(zero, QStringLiteral("N"));
        QCOMPARE(f_->app().session.table().entries[0], AnsiText("{0}"));
        QCOMPARE(f_->app().session.table().cells[0], AnsiText("N"));
        QCOMPARE(f_->window.outputText(), AnsiText("abc"));
    }

    // Paste and Cut act on whichever control has the focus, here the cell of "A" (65), and the
    // changed text goes into the table as typing would.
    void pastingIntoACellThroughTheMenuSetsItsEntry() {
        QApplication::clipboard()->setText(QStringLiteral("Zz"));
        LineField* cell = f_->cell(65);
        cell->setFocus();
        cell->selectAll();
        f_->command(CommandId::Paste);
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("Zz"));
        f_->window.setInputText("AA");
        f_->command(CommandId::Cut); // cuts the cell's selection-free text: nothing
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("Zz"));
        // With the whole text selected the same command empties the entry and moves "Zz" to the
        // clipboard. Both bytes of "AA" then decode to nothing.
        cell->selectAll();
        f_->command(CommandId::Cut);
        QCOMPARE(f_->app().session.table().entries[65], AnsiText());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Zz"));
        QCOMPARE(f_->window.outputText(), AnsiText());
    }

    // Cell zero takes typed keys but ignores edit requests, so its "{0}" stays. The same command
    // with the focus in the input pane pastes and refreshes.
    void editRequestsNeedAFocusedControlOtherThanCellZero() {
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        f_->cell(0)->setFocus();
        f_->command(CommandId::Paste);
        QCOMPARE(f_->shown(0), QStringLiteral("{0}"));
        f_->pane("InputPane")->setFocus();
        f_->command(CommandId::Paste);
        QCOMPARE(f_->window.inputText(), AnsiText("pasted"));
        QCOMPARE(f_->window.outputText(), AnsiText("pasted"));
    }

    // The cell to highlight is the byte just after the caret. In "xA\r\ny" caret 1 stands before
    // "A" (65), caret 2 before CR (13), and caret 5 is the end, where there is no such byte and
    // the last highlight stays.
    void timerHighlightsTheCellRightOfTheCaret() {
        TextPane* input = f_->pane("InputPane");
        f_->window.setInputText("xA\r\ny");
        input->setCaret(1);
        f_->program.handle(Event{EventKind::Timer});
        QVERIFY(f_->looksHighlighted(65));
        // Counting over all 256 cells shows that the highlight is on one cell alone, not merely
        // that cell 65 has it.
        int highlighted = 0;
        for (int code = 0; code < 256; ++code)
            highlighted += f_->looksHighlighted(code) ? 1 : 0;
        QCOMPARE(highlighted, 1);

        input->setCaret(5); // at the end: nothing changes
        f_->program.handle(Event{EventKind::Timer});
        QVERIFY(f_->looksHighlighted(65));

        input->setCaret(2); // before the line break
        f_->program.handle(Event{EventKind::Timer});
        QVERIFY(f_->looksHighlighted(13));
        QVERIFY(!f_->looksHighlighted(65));
        // The editor on a cell shows the highlight as a drawn cell does.
        (void)f_->cell(13);
        QVERIFY(f_->looksHighlighted(13));
        (void)f_->cell(65);
        // The highlight follows the caret's byte and not the cell being edited: moving the editor
        // to 65 leaves it on 13.
        QVERIFY(f_->looksHighlighted(13));
        QVERIFY(!f_->looksHighlighted(65));
    }

    // No Timer event is handed in here. The waiting macro runs the event loop until the program's
    // own timer has highlighted the cell, for two seconds at most.
    void theRealTimerTicks() {
        f_->window.setInputText("q");
        f_->pane("InputPane")->setCaret(0);
        QTRY_VERIFY_WITH_TIMEOUT(f_->looksHighlighted('q'), 2000);
    }

    // A refresh replaces the whole output text, which would by itself send the view back to the
    // top; the scroll position has to be carried over.
    void refreshKeepsTheFirstVisibleLine() {
        f_->window.setInputText(lines(300));
        f_->command(CommandId::IdentitySet);
        QScrollBar* bar = f_->pane("OutputPane")->verticalScrollBar();
        bar->setValue(40);
        f_->command(CommandId::UpperLayout);
        QCOMPARE(bar->value(), 40);
        QCOMPARE(f_->window.outputText(), decodeText(f_->app().session.table(), lines(300)));
        // A shorter result keeps as much of the position as it can.
        f_->window.setInputText(lines(30));
        f_->command(CommandId::IdentitySet);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(f_->window.outputText(), lines(30));
    }

    // A selection made in the old output would cover unrelated bytes of the new one. Each refresh
    // therefore drops it and puts the caret at 0, and Ctrl+C then has nothing to copy.
    void aRefreshLeavesNoSelectionToCopy() {
        f_->window.setInputText("abcdef");
        f_->command(CommandId::IdentitySet);
        TextPane* output = f_->pane("OutputPane");
        TextPane* input = f_->pane("InputPane");
        output->select(0, 3);
        input->setFocus();
        input->setCaret(0);
        QTest::keyClicks(input, "XY");
        QCOMPARE(f_->window.outputText(), AnsiText("XYabcdef"));
        QVERIFY(!output->text().hasSelection());
        QCOMPARE(output->text().caret(), std::size_t{0});
        // Reaching the output by Tab must not select its text either, or the copy below would
        // replace "before" on the clipboard.
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), output);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // The same after a capitalisation tool, and after a refresh that changes no byte.
        output->select(2, 5);
        f_->command(CommandId::CapitaliseWords);
        QCOMPARE(f_->window.outputText(), capitaliseWords("XYabcdef"));
        QVERIFY(!output->text().hasSelection());
        output->select(2, 5);
        // The notification is handed in directly, so the refresh runs without moving the focus.
        f_->program.handle(Event::notificationOf(kInputPane, NotificationType::FocusGained));
        QVERIFY(!output->text().hasSelection());
        QCOMPARE(output->text().caret(), std::size_t{0});
    }

    // The output pane accepts typing, but its text is not a source for anything: the next refresh
    // decodes the input again and the "Z" is gone.
    void refreshOverwritesWhatWasTypedIntoTheOutput() {
        f_->window.setInputText("abc");
        f_->command(CommandId::IdentitySet);
        TextPane* output = f_->pane("OutputPane");
        output->setFocus();
        output->setCaret(output->text().size());
        QTest::keyClicks(output, "Z");
        QCOMPARE(f_->window.outputText(), AnsiText("abcZ"));
        f_->command(CommandId::IdentitySet);
        QCOMPARE(f_->window.outputText(), AnsiText("abc"));
    }

    // The pane's own line table is compared with the one PaneModel works out from the text alone,
    // after each replacement of one text by another.
    void outputShowsEveryTextWithItsLines() {
        // Short texts of line-break bytes cover every way one text's breaks can
        // meet the next one's.
        QRandomGenerator random(5);
        // The fixed seed makes every run produce the same texts. The upper bound is exclusive, so
        // a text has 0 to 8 bytes, each drawn from "a", CR, LF and "b".
        const auto text = [&random] {
            AnsiText bytes(random.bounded(0, 9), 'a');
            for (char& c : bytes)
                c = "a\r\nb"[random.bounded(4)];
            return bytes;
        };
        AnsiText shown;
        for (int round = 0; round < 3000; ++round) {
            const AnsiText next = text();
            f_->window.showOutput(next);
            PaneModel model;
            model.text = next;
            const PaneText& output = f_->pane("OutputPane")->text();
            QCOMPARE(output.lineCount(), model.lineStarts().size());
            for (std::size_t line = 0; line < output.lineCount(); ++line)
                QCOMPARE(output.lineEnd(line), model.lineEnd(line));
            shown = next;
        }
        // The rounds compare line positions only; the bytes are compared once, for the last text
        // shown.
        QCOMPARE(f_->window.outputText(), shown);
    }

    // The capitalisation tool changes the output and not the input. When the input pane gains the
    // focus the input is decoded again, and "HelloWorld" turns back into "hello world". The focus
    // goes to a cell first so that the pane has something to gain.
    void focusIntoTheInputPaneRefreshes() {
        f_->window.setInputText("hello world");
        f_->command(CommandId::CapitaliseWords);
        QCOMPARE(f_->window.outputText(), AnsiText("HelloWorld"));
        f_->cell(5)->setFocus();
        f_->pane("InputPane")->setFocus();
        QCOMPARE(f_->window.outputText(), AnsiText("hello world"));
    }

    // The counterpart of the test above: a menu takes the focus and gives it back, and this return
    // must not count as entering the pane, or opening a menu would wipe the tool's result.
    void aMenuOpeningAndClosingLeavesACapitalisationResult() {
        TextPane* input = f_->pane("InputPane");
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        // Set after the focus has settled, so the refresh belonging to setFocus() is over before
        // the tool runs.
        f_->window.setInputText("HELLO. wORLD");
        f_->command(CommandId::CapitaliseSentences);
        QCOMPARE(f_->window.outputText(), AnsiText("Hello. World"));
        QMenuBar* bar = f_->window.menuBar();
        QAction* edit = bar->actions().at(1);
        // A real click at the title's centre opens the menu, so that the focus leaves and returns
        // as it does for a user.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        QTRY_VERIFY(edit->menu()->isVisible());
        edit->menu()->close();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        QCOMPARE(f_->window.outputText(), AnsiText("Hello. World"));
    }

    // Unlike a menu, another window taking over does bring a refresh, and the tool's "Hello.
    // World" gives way to the decoded input.
    void deactivatingTheWindowStillRefreshes() {
        f_->window.setInputText("HELLO. wORLD");
        TextPane* input = f_->pane("InputPane");
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        f_->command(CommandId::CapitaliseSentences);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(f_->window.outputText(), AnsiText("HELLO. wORLD"));
    }

    // The output is set to a text that differs from the decoded input, so a refresh caused by
    // either notification would replace it with "abc".
    void notificationsOfOutputPaneAndSubstitutionFieldDoNothing() {
        f_->window.setInputText("abc");
        f_->window.showOutput("typed by hand");
        f_->program.handle(Event::notificationOf(kOutputPane, NotificationType::TextChange));
        f_->program.handle(Event::notificationOf(kSubstitutionField, NotificationType::TextChange));
        QCOMPARE(f_->window.outputText(), AnsiText("typed by hand"));
    }

    // While a command waits in a dialog, events can still arrive. A tick is thrown away, since the
    // next one does the same work; the focus notification may not refresh until the command is
    // done.
    void aTickDuringADialogIsDroppedAndOtherEventsWait() {
        f_->window.setInputText("A");
        f_->pane("InputPane")->setCaret(0);
        f_->dialogs.lineWidths.push_back("1");
        // Starts as true so that the check also fails when the callback is never called.
        bool outputWhileAsking = true;
        f_->dialogs.whileAsking = [this, &outputWhileAsking] {
            f_->program.handle(Event{EventKind::Timer});
            f_->program.handle(Event::notificationOf(kInputPane, NotificationType::FocusGained));
            outputWhileAsking = !f_->window.outputText().empty();
        };
        f_->command(CommandId::SplitLines);
        QVERIFY(!outputWhileAsking);
        QVERIFY(!f_->looksHighlighted(65));
        // Width 1 puts a break after each byte, so "A" becomes "A\r\n". Cell 65 stays without
        // highlight because the tick was not kept for later.
        QCOMPARE(f_->window.inputText(), AnsiText("A\r\n"));
        QCOMPARE(f_->window.outputText(), AnsiText("A\r\n"));
    }

    void everyWayOutEndsTheProgramAtOnce_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("close box") << 0;
        QTest::newRow("Выход") << 1;
        QTest::newRow("Escape") << 2;
    }
    void everyWayOutEndsTheProgramAtOnce() {
        QFETCH(int, way);
        QSignalSpy finished(&f_->program, &Program::finished);
        // With a delay of 0 the action runs as soon as exec() below starts handling events, so
        // each way out is tried from inside the running loop.
        QTimer::singleShot(0, this, [this, way] {
            if (way == 0)
                f_->window.close();
            else if (way == 1)
                f_->command(CommandId::Exit);
            else
                QTest::keyClick(f_->pane("InputPane"), Qt::Key_Escape);
            // The window stays until the program ends.
            QVERIFY(f_->window.isVisible());
        });
        // If a way out does not end the loop, the watchdog ends it after five seconds with code 1,
        // and the comparison with 0 fails instead of the test hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(finished.count(), 1);
        // Nothing after the end is handled.
        f_->window.setInputText("late");
        // Before the end this notification would decode "late" into the output; now the output
        // stays empty.
        f_->program.handle(Event::notificationOf(kInputPane, NotificationType::TextChange));
        QCOMPARE(f_->window.outputText(), AnsiText());
    }
};

QTEST_MAIN(EventLoopTest)
#include "event_loop_test.moc"
