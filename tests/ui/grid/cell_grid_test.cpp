// The code cells drawn by the grid until each is first used: a drawn cell looks
// exactly like its field, and a click, a drag, a right click, a tooltip or an
// assistive tool reaches the cell as it would reach a field.

#include "program_fixture.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/grid/cell_face.hpp"
#include "ui/grid/cell_grid.hpp"

#include <QAccessible>
#include <QFontMetricsF>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

[[nodiscard]] QPoint centreOf(int code) {
    return CellGrid::cellRect(code).center();
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class CellGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

    [[nodiscard]] QWidget* area() { return f_->window.centralWidget(); }
    [[nodiscard]] CellGrid* grid() { return f_->window.findChild<CellGrid*>(); }
    [[nodiscard]] int fieldCount() { return int(f_->window.findChildren<LineField*>().size()); }
    [[nodiscard]] bool hasField(int code) {
        return f_->window.findChild<LineField*>(QStringLiteral("cell%1").arg(code)) != nullptr;
    }
    [[nodiscard]] QImage shown(int code) {
        return area()
            ->grab(CellGrid::cellRect(code))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    void setCell(int code, const AnsiText& bytes) {
        std::array<AnsiText, kCellCount> cells;
        for (int other = 0; other < kCellCount; ++other)
            cells[other] = f_->window.cellText(other);
        cells[code] = bytes;
        f_->window.showCells(cells);
    }
    // A mouse event on the grid at a point of the client area, as the window delivers it.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint onArea) {
        const QPoint at = grid()->mapFrom(area(), onArea);
        QMouseEvent event(type, at, grid()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid(), &event);
    }

  private slots:
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { f_.reset(); }

    void aStartedWindowMakesNoFieldForAnyCell() {
        QCOMPARE(fieldCount(), 1); // the substitution field
        QCOMPARE(f_->window.cellText(65), AnsiText("A"));
        QVERIFY(!hasField(65));
    }

    void aDrawnCellLooksExactlyLikeItsField_data() {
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
        QTest::newRow("empty") << 70 << QByteArray("") << false;
        QTest::newRow("two wide letters, narrowed") << 71 << QByteArray("\xC6\xC6") << false;
        QTest::newRow("three letters") << 72 << QByteArray("abc") << false;
        QTest::newRow("more than the cell shows")
            << 73 << QByteArray("\xD1\xFA\xE5\xF8\xFC \xE6\xE5") << false;
        QTest::newRow("highlighted letter") << 74 << QByteArray() << true;
        QTest::newRow("highlighted, more than the cell shows")
            << 75 << QByteArray("transliteration") << true;
    }
    void aDrawnCellLooksExactlyLikeItsField() {
        QFETCH(int, code);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, highlighted);
        if (!bytes.isNull())
            setCell(code, bytes.toStdString());
        if (highlighted)
            f_->window.highlightCell(code);
        const QImage drawn = shown(code);
        QVERIFY(!hasField(code));
        QVERIFY(f_->window.control(code) != nullptr);
        QVERIFY(hasField(code));
        const QImage byField = shown(code);
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != byField.pixel(x, y) ? 1 : 0;
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // A cell drawn from its glyph skips the measuring that would narrow its text:
    // the glyph is taken only where the measured advance leaves room, and for every
    // character the font has that is clearly narrower than the room.
    void aGlyphIsDrawnPlainOnlyWhereMeasuringCouldNotNarrowIt_data() {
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
            if (shown.size() != 1 || !face.raw().supportsCharacter(shown.front()))
                continue;
            const qreal advance = metrics.horizontalAdvance(shown.front());
            for (const qreal room : {advance - 1, advance, advance + 3, 2 * advance + 3}) {
                const bool drawnPlain = face.plainGlyph(shown, room) != 0;
                QVERIFY2(!drawnPlain || advance <= room, qPrintable(shown));
                QVERIFY2(drawnPlain || advance + 3 > room, qPrintable(shown));
                plain += drawnPlain ? 1 : 0;
            }
        }
        QVERIFY(plain > 200);
        QCOMPARE(face.plainGlyph(QStringLiteral("AB"), 17), 0u);
        QCOMPARE(face.plainGlyph(QString(), 17), 0u);
    }

    void onlyAChangeOfTheHighlightRepaintsACell() {
        PaintCounter counter;
        grid()->installEventFilter(&counter);
        f_->window.highlightCell(66);
        QTRY_VERIFY(counter.paints > 0);
        counter.paints = 0;
        // The caret timer asks again every half second.
        f_->window.highlightCell(66);
        QTest::qWait(50);
        QCOMPARE(counter.paints, 0);
    }

    void aClickGivesTheCellAFieldWithTheFocusAndTheCaretWhereClicked() {
        const QPoint rightOfText = CellGrid::cellRect(70).topRight() + QPoint(-2, 10);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, rightOfText);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, rightOfText);
        QLineEdit* cell = f_->cell(70);
        QCOMPARE(QApplication::focusWidget(), cell);
        QCOMPARE(f_->window.focusedControl(), 70);
        QCOMPARE(cell->cursorPosition(), 1);
        QTest::keyClicks(cell, "x");
        QCOMPARE(f_->window.cellText(70), AnsiText("Fx"));
        QCOMPARE(f_->app().session.table().entries[70], AnsiText("Fx"));
        QCOMPARE(fieldCount(), 2);
    }

    void aDragThatStartsOnADrawnCellSelectsInItsField() {
        setCell(71, "abcdef");
        const QRect cell = CellGrid::cellRect(71);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
              cell.topLeft() + QPoint(2, 10));
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, cell.topLeft() + QPoint(12, 10));
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              cell.topLeft() + QPoint(12, 10));
        QLineEdit* field = f_->cell(71);
        QVERIFY(field->hasSelectedText());
        QCOMPARE(field->selectionStart(), 0);
        QCOMPARE(f_->window.cellText(71), AnsiText("abcdef"));
    }

    void aRightClickOnADrawnCellOpensItsFieldsMenu() {
        QStringList items;
        QTimer::singleShot(0, this, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    items << action->text();
            menu->close();
        });
        const QPoint at = grid()->mapFrom(area(), centreOf(72));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid()->mapToGlobal(at));
        QApplication::sendEvent(grid(), &event);
        QVERIFY(hasField(72));
        QVERIFY(items.contains(QStringLiteral("Select All")));
        QVERIFY(items.contains(QStringLiteral("&Paste")));
    }

    void aDrawnCellShowsItsTooltipAndTheGapsNone() {
        const QPoint at = grid()->mapFrom(area(), centreOf(65));
        QHelpEvent onCell(QEvent::ToolTip, at, grid()->mapToGlobal(at));
        QApplication::sendEvent(grid(), &onCell);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("65:A"));
        QVERIFY(!hasField(65));
        const QPoint gap =
            grid()->mapFrom(area(), CellGrid::cellRect(65).topRight() + QPoint(5, 0));
        QHelpEvent between(QEvent::ToolTip, gap, grid()->mapToGlobal(gap));
        QApplication::sendEvent(grid(), &between);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void anAssistiveToolSeesEveryCellAsAField() {
        QAccessible::setActive(true);
        const int made = fieldCount();
        QAccessible::setActive(false);
        QCOMPARE(made, kCellCount + 1);
        for (int code = 1; code < kCellCount; ++code)
            QCOMPARE(f_->window.cellText(code), AnsiText(1, static_cast<char>(code)));
    }
};

QTEST_MAIN(CellGridTest)
#include "cell_grid_test.moc"
