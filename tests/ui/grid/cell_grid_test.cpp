// The code cells: drawn by the grid from the table, edited by one editor that
// moves to the cell in use. A drawn cell looks exactly like the editor on it; a
// click, a drag, a right click, Tab, a tooltip or an assistive tool reaches a
// cell as it would reach a field of its own.

#include "program_fixture.hpp"

#include "ui/grid/cell_face.hpp"
#include "ui/text_field/ansi_qstring.hpp"

#include "core/files/charset.hpp"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// In coordinates of the window's central widget, which mouse() expects, not in the grid's own.
[[nodiscard]] QPoint centreOf(int code) {
    return CellGrid::cellRect(code).center();
}

// The regions of the paint events a widget receives.
struct PaintRecorder : QObject {
    QList<QRegion> painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.append(static_cast<QPaintEvent*>(event)->region());
        // Lets the event through, so the watched widget still paints itself.
        return false;
    }
};

// The notifications of one kind the window raised, by control.
[[nodiscard]] QList<int> notified(const QSignalSpy& events, NotificationType type) {
    // Kept in the order they were raised and with repeats, so a test can also tell that something
    // was notified only once.
    QList<int> controls;
    for (const QList<QVariant>& args : events) {
        const auto event = args[0].value<Event>();
        if (event.kind == EventKind::Notification && event.notification == type)
            controls.append(event.control);
    }
    return controls;
}

} // namespace

// Each test gets a window and session of its own from init(), so cells changed in one do not reach
// the next. A cell's code also serves as its control number in the window.
class CellGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

    [[nodiscard]] QWidget* area() { return f_->window.centralWidget(); }
    [[nodiscard]] CellGrid* grid() { return f_->grid(); }
    [[nodiscard]] int fieldCount() { return int(f_->window.findChildren<LineField*>().size()); }
    [[nodiscard]] QImage shown(int code) {
        // Grabbed from the central widget, so the picture takes in whatever is on the cell's
        // place, the grid's drawing or the editor. One fixed format makes the pixels comparable.
        return area()
            ->grab(CellGrid::cellRect(code))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Changes the session's table first and then has the window show it, without any typing, so
    // the editor need not go to the cell.
    void setCell(int code, const AnsiText& bytes) {
        QVERIFY(f_->app().session.changeTable([&](SubstitutionTable& table) {
            table.cells[static_cast<std::size_t>(code)] = bytes;
        }));
        f_->window.showCells(f_->app().session.table().cells);
    }
    // A mouse event on the grid at a point of the client area, as the window delivers it.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint onArea) {
        const QPoint at = grid()->mapFrom(area(), onArea);
        // The event goes straight to the grid, whatever widget lies at that point, with the global
        // position worked out to match.
        QMouseEvent event(type, at, grid()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid(), &event);
    }

    // Clicks cell `code`, ends its line and types `typed` there.
    void typeAtEnd(int code, const char* typed) {
        const QPoint at = centreOf(code);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        // The click leaves the caret where it hit, so End makes sure that the keys are added after
        // the text.
        QTest::keyClick(f_->cell(code), Qt::Key_End);
        QTest::keyClicks(f_->cell(code), typed);
    }
    [[nodiscard]] const AnsiText& entry(int code) {
        return f_->app().session.table().entries[static_cast<std::size_t>(code)];
    }

  private slots:
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { f_.reset(); }

    void aStartedWindowHasOneEditorOnNoCell() {
        QCOMPARE(fieldCount(), 2); // the substitution field and the cells' editor
        // No cell has the editor until one is used; until then the grid draws them all.
        QCOMPARE(grid()->editedCell(), kNoControl);
        QVERIFY(!grid()->editor()->isVisible());
        QCOMPARE(f_->window.cellText(65), AnsiText("A"));
        // Used cells share the one editor.
        QCOMPARE(f_->cell(65), f_->cell(66));
        // Asking for two cells made no further field.
        QCOMPARE(fieldCount(), 2);
    }

    void aDrawnCellLooksExactlyLikeTheEditorOnIt_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("bytes"); // empty: the cell's own character
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("a letter") << 65 << QByteArray() << false;
        QTest::newRow("NUL's braces, narrowed") << 0 << QByteArray() << false;
        QTest::newRow("a control picture") << 1 << QByteArray() << false;
        QTest::newRow("the unassigned byte's mark") << 0x98 << QByteArray() << false;
        QTest::newRow("a space") << 32 << QByteArray() << false;
        QTest::newRow("a capital with a breve") << 0xC9 << QByteArray() << false;
        QTest::newRow("a capital with a diaeresis") << 0xA8 << QByteArray() << false;
        QTest::newRow("a descender") << int('g') << QByteArray() << false;
        // Empty but not null: the test sets the cell to no text, while a null QByteArray leaves
        // the cell's own character.
        QTest::newRow("empty") << 70 << QByteArray("") << false;
        QTest::newRow("two wide letters, narrowed") << 71 << QByteArray("\xC6\xC6") << false;
        QTest::newRow("three letters") << 72 << QByteArray("abc") << false;
        QTest::newRow("more than the cell shows")
            << 73 << QByteArray("\xD1\xFA\xE5\xF8\xFC \xE6\xE5") << false;
        QTest::newRow("highlighted letter") << 74 << QByteArray() << true;
        QTest::newRow("highlighted, more than the cell shows")
            << 75 << QByteArray("transliteration") << true;
    }
    void aDrawnCellLooksExactlyLikeTheEditorOnIt() {
        QFETCH(int, code);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, highlighted);
        // isNull(), not isEmpty(), keeps the two cases apart.
        if (!bytes.isNull())
            setCell(code, bytes.toStdString());
        if (highlighted)
            f_->window.highlightCell(code);
        // Must be taken before control() is called below, while the grid still draws the cell.
        const QImage drawn = shown(code);
        QVERIFY(grid()->editedCell() != code);
        // Asking for the control brings the editor to the cell; the next check confirms it.
        QVERIFY(f_->window.control(code) != nullptr);
        QCOMPARE(grid()->editedCell(), code);
        const QImage byEditor = shown(code);
        // Counts instead of stopping at the first difference, so the message tells how far the two
        // are apart.
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != byEditor.pixel(x, y) ? 1 : 0;
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        // Once the editor has moved on, the grid draws the cell as it was.
        (void)f_->window.control(code == 200 ? 201 : 200);
        // Cell 201 is among the rows, so the editor goes to 200 for it and off the cell in all
        // cases.
        QCOMPARE(shown(code), drawn);
    }

    // A cell drawn from its glyph skips the measuring that would narrow its text:
    // the glyph is taken only where the measured advance leaves room, and for every
    // character the font has that is clearly narrower than the room.
    void aGlyphIsDrawnPlainOnlyWhereMeasuringCouldNotNarrowIt_data() {
        // 0 leaves the font as it is; 150 widens it, which gives other advances to check.
        QTest::addColumn<int>("stretch");
        QTest::newRow("the grid's font") << 0;
        QTest::newRow("widened") << 150;
    }
    void aGlyphIsDrawnPlainOnlyWhereMeasuringCouldNotNarrowIt() {
        QFETCH(int, stretch);
        QFont font = grid()->font();
        if (stretch != 0)
            font.setStretch(stretch);
        const CellFace face(font);
        const QFontMetricsF metrics(face.font());
        int plain = 0;
        for (int byte = 0; byte < kCellCount; ++byte) {
            const QString shown = toCellString(AnsiText(1, static_cast<char>(byte)));
            // A byte shown as several characters has no single glyph, and a character the font
            // lacks is not the case tested here.
            if (shown.size() != 1 || !face.raw().supportsCharacter(shown.front()))
                continue;
            const qreal advance = metrics.horizontalAdvance(shown.front());
            // With an advance of 10 the rooms are 9, 10, 13 and 23. At 9 a plain glyph is wrong,
            // at 13 and 23 it is required, and at 10 either answer passes.
            for (const qreal room : {advance - 1, advance, advance + 3, 2 * advance + 3}) {
                const bool drawnPlain = face.plainGlyph(shown, room) != 0;
                QVERIFY2(!drawnPlain || advance <= room, qPrintable(shown));
                QVERIFY2(drawnPlain || advance + 3 > room, qPrintable(shown));
                plain += drawnPlain ? 1 : 0;
            }
        }
        // A character tested adds two or three to the count. Without this check a font with few of
        // the characters would skip nearly the whole loop and still pass.
        QVERIFY(plain > 200);
        // 0 means no plain glyph: for two characters, and below for none.
        QCOMPARE(face.plainGlyph(QStringLiteral("AB"), 17), 0u);
        QCOMPARE(face.plainGlyph(QString(), 17), 0u);
    }

    void onlyAChangeOfTheHighlightRepaintsACell() {
        PaintRecorder recorder;
        // The recorder lives on the stack; Qt drops an event filter when its object is destroyed,
        // so it need not be removed.
        grid()->installEventFilter(&recorder);
        const QRect cell = grid()->rectInGrid(66);
        f_->window.highlightCell(66);
        // The first highlight must repaint the cell; otherwise the silence checked below would
        // prove nothing.
        QTRY_VERIFY(!recorder.painted.isEmpty());
        QVERIFY(recorder.painted.back().intersects(cell));
        // Cleared so that only paints after the second, identical highlight are looked at.
        recorder.painted.clear();
        // The caret timer asks again every half second. Whatever waits to be painted
        // is painted together with the next update: cell 0's paint shows whether 66 waited.
        f_->window.highlightCell(66);
        // An update elsewhere forces a paint event, so the test need not wait some arbitrary time
        // to see that nothing came.
        grid()->update(grid()->rectInGrid(0));
        QTRY_VERIFY(!recorder.painted.isEmpty());
        for (const QRegion& region : recorder.painted)
            QVERIFY(!region.intersects(cell));
    }

    void aClickMovesTheEditorThereWithTheFocusAndTheCaretWhereClicked() {
        // Two pixels inside the right edge, to the right of the single letter.
        const QPoint rightOfText = CellGrid::cellRect(70).topRight() + QPoint(-2, 10);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, rightOfText);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, rightOfText);
        LineField* cell = f_->cell(70);
        QCOMPARE(QApplication::focusWidget(), cell);
        QCOMPARE(f_->window.focusedControl(), 70);
        // After the one byte "F": a click beyond the text puts the caret at its end, so the "x"
        // typed next follows it.
        QCOMPARE(cell->text().caret(), std::size_t{1});
        QTest::keyClicks(cell, "x");
        QCOMPARE(f_->window.cellText(70), AnsiText("Fx"));
        QCOMPARE(f_->app().session.table().entries[70], AnsiText("Fx"));
    }

    void aDragThatStartsOnADrawnCellSelectsInTheEditor() {
        setCell(71, "abcdef");
        const QRect cell = CellGrid::cellRect(71);
        // The press lands on a cell the grid draws. The drag must carry on in the editor that
        // moves there, though the events still go to the grid.
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
              cell.topLeft() + QPoint(2, 10));
        // A move event names no button of its own; the held one is only in the set of buttons.
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, cell.topLeft() + QPoint(12, 10));
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              cell.topLeft() + QPoint(12, 10));
        LineField* field = f_->cell(71);
        QVERIFY(field->text().hasSelection());
        // The press near the left edge stands before the first letter, so the selection starts at
        // 0.
        QCOMPARE(field->text().selectionStart(), std::size_t{0});
        QCOMPARE(f_->window.cellText(71), AnsiText("abcdef"));
    }

    void aRightClickOnADrawnCellOpensTheEditorsMenu() {
        QStringList items;
        // Set before the event is sent, because the items are checked right after sendEvent()
        // returns: the timer has to fire while the menu is open.
        QTimer::singleShot(0, this, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open the list stays empty, and the checks below fail.
            if (menu == nullptr)
                return;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    items << action->text().section(u'\t', 0, 0);
            menu->close();
        });
        const QPoint at = grid()->mapFrom(area(), centreOf(72));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid()->mapToGlobal(at));
        QApplication::sendEvent(grid(), &event);
        QCOMPARE(grid()->editedCell(), 72);
        QVERIFY(items.contains(QStringLiteral("Select All")));
        QVERIFY(items.contains(QStringLiteral("&Paste")));
    }

    void aDrawnCellShowsItsTooltipAndTheGapsNone() {
        const QPoint at = grid()->mapFrom(area(), centreOf(65));
        QHelpEvent onCell(QEvent::ToolTip, at, grid()->mapToGlobal(at));
        QApplication::sendEvent(grid(), &onCell);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("65:A"));
        // Showing a tooltip must not bring the editor to the cell.
        QVERIFY(grid()->editedCell() != 65);
        // Five pixels past the right edge of cell 65, where no cell lies.
        const QPoint gap =
            grid()->mapFrom(area(), CellGrid::cellRect(65).topRight() + QPoint(5, 0));
        QHelpEvent between(QEvent::ToolTip, gap, grid()->mapToGlobal(gap));
        QApplication::sendEvent(grid(), &between);
        // Waits, since Qt may hide a tooltip with a delay.
        QTRY_VERIFY(!QToolTip::isVisible());
        // With the editor on a cell the field shows the tooltip, so it must carry that cell's
        // text.
        QCOMPARE(f_->cell(66)->toolTip(), QStringLiteral("66:B"));
    }

    void tabMovesTheEditorAsTheFocusMovesFromCellToCell() {
        LineField* cell = f_->cell(64);
        cell->setFocus();
        // Connected after the first setFocus(), so that only the notifications of the Tab key are
        // counted.
        QSignalSpy events(&f_->window, &MainWindow::raised);
        QTest::keyClick(cell, Qt::Key_Tab);
        QCOMPARE(f_->window.focusedControl(), 65);
        QCOMPARE(QApplication::focusWidget(), f_->cell(65));
        // Both cells share one field, yet the window must report one loss and one gain, as it
        // would for two fields.
        QCOMPARE(notified(events, NotificationType::FocusLost), QList<int>{64});
        QCOMPARE(notified(events, NotificationType::FocusGained), QList<int>{65});
        // Reached by the keyboard, the cell's text is selected to be typed over.
        QCOMPARE(f_->cell(65)->text().selectedText(), AnsiText("A"));
        QTest::keyClick(f_->cell(65), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f_->window.focusedControl(), 64);
    }

    void aCellKeepsItsUndoWhileTheEditorIsOnAnother() {
        typeAtEnd(68, "R");
        QCOMPARE(entry(68), AnsiText("DR"));
        // Moves the one editor to cell 69, which has its own text and history, and the next key
        // brings it back.
        QTest::keyClick(f_->cell(68), Qt::Key_Tab);
        QCOMPARE(f_->window.focusedControl(), 69);
        QTest::keyClick(f_->cell(69), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f_->window.focusedControl(), 68);
        // The undo must find the step typed before the editor left, and the redo below must find
        // it too.
        QTest::keyClick(f_->cell(68), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry(68), AnsiText("D"));
        QCOMPARE(f_->window.cellText(68), AnsiText("D"));
        QTest::keyClick(f_->cell(68), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(entry(68), AnsiText("DR"));
    }

    // A set loaded gives the cell a text of its own: the steps that led to the
    // text it had are gone, even once a later set gives that text back.
    void aSetLoadedEndsTheHistoryOfTheCellsItChanges_data() {
        QTest::addColumn<bool>("editorAway");
        QTest::newRow("the editor on another cell") << true;
        QTest::newRow("the editor on the cell") << false;
    }
    void aSetLoadedEndsTheHistoryOfTheCellsItChanges() {
        QFETCH(bool, editorAway);
        QTemporaryDir dir;
        const auto path = [&dir](const char* name) { return dir.filePath(name).toStdString(); };
        QFile other(dir.filePath("other.charset"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Gives cell 68 the text "Q", which differs from the typed "DR".
        other.write("068=Q\r\n");
        // Closed before the command below reads the file, so that the written bytes are in it.
        other.close();
        // Leaves an undo step from "D" to "DR", which the two loads must end.
        typeAtEnd(68, "R");
        // The name is queued before the command that asks for it.
        f_->dialogs.saveNames.push_back(path("mine.charset"));
        f_->command(CommandId::SaveCharset);
        if (editorAway)
            QTest::keyClick(f_->cell(68), Qt::Key_Tab);
        f_->dialogs.openNames.push_back(path("other.charset"));
        f_->command(CommandId::OpenCharset);
        QCOMPARE(f_->window.cellText(68), AnsiText("Q"));
        f_->dialogs.openNames.push_back(path("mine.charset"));
        f_->command(CommandId::OpenCharset);
        // The text is the typed one again, so a history kept by comparing texts alone would seem
        // to fit here.
        QCOMPARE(f_->window.cellText(68), AnsiText("DR"));
        QVERIFY(f_->dialogs.messages.empty());
        LineField* cell = f_->cell(68);
        cell->setFocus();
        // There must be nothing to undo: neither "Q" from the set in between nor "D" from before
        // the typing.
        QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry(68), AnsiText("DR"));
        QCOMPARE(f_->window.cellText(68), AnsiText("DR"));
    }

    void aPasteIntoACellKeepsItsFirstLineSoTheSavedTableReadsBack() {
        QApplication::clipboard()->setText(QStringLiteral("line 0\r\n001"));
        LineField* cell = f_->cell(65);
        cell->setFocus();
        // Selects the cell's "A", so that the paste replaces it.
        f_->command(CommandId::SelectAll);
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("line 0"));
        // Enter types no break either.
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("line 0"));
        // Starts from the identity table, so cell 65 can only get its text from what was written.
        SubstitutionTable read = identityTable();
        // std::get throws if the result holds something other than text, so a write that failed
        // cannot pass unnoticed.
        readCharset(read, std::get<AnsiText>(writeCharset(f_->app().session.table())));
        QCOMPARE(read.entries, f_->app().session.table().entries);
    }

    void assistiveToolsSeeEveryCellAsANamedEditableText() {
        // Switched on for this test and off again at its end.
        QAccessible::setActive(true);
        QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid());
        QVERIFY(cells != nullptr);
        QCOMPARE(cells->childCount(), kCellCount);
        // No cell needed a widget for it.
        QCOMPARE(fieldCount(), 2);
        const struct {
            int code;
            QString name;
        } named[] = {{0, "0:"}, {65, "65:A"}, {193, QString::fromUtf16(u"193:\u0411")}};
        for (const auto& cell : named) {
            QAccessibleInterface* child = cells->child(cell.code);
            QVERIFY(child != nullptr);
            QCOMPARE(child->role(), QAccessible::EditableText);
            QCOMPARE(child->text(QAccessible::Name), cell.name);
            // Looking up the child must lead back to the code it was asked for with.
            QCOMPARE(cells->indexOfChild(child), cell.code);
            QVERIFY(child->state().editable);
        }
        QAccessibleInterface* a = cells->child(65);
        QCOMPARE(a->textInterface()->text(0, 1), QStringLiteral("A"));
        QCOMPARE(a->rect().size(), QSize(20, 20));
        // Replaces the "A" through the accessible interface; the change must reach the session's
        // table as typing does.
        a->editableTextInterface()->replaceText(0, 1, QStringLiteral("Zq"));
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("Zq"));
        // The interface fetched before the change must see the new text, not a copy of the old
        // one.
        QCOMPARE(a->textInterface()->characterCount(), 2);
        QAccessible::setActive(false);
    }
};

QTEST_MAIN(CellGridTest)
#include "cell_grid_test.moc"
