// Where a pane draws its lines and columns, worked out without a widget: a
// pane of 500 x 340 pixels, characters of 7 x 13, scrolled to line 10 and 14
// pixels to the right.

#include "ui/text_field/pane_layout.hpp"

#include <QTest>

using vexlora::ui::PaneLayout;

namespace {

[[nodiscard]] PaneLayout scrolledPane(qreal columnWidth = 7) {
    PaneLayout layout;
    layout.columnWidth = columnWidth;
    layout.lineHeight = 13;
    layout.area = QSize(500, 340);
    layout.firstLine = 10;
    layout.scrolledX = 14;
    return layout;
}

} // namespace

class PaneLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void linesAndRows() {
        const PaneLayout at = scrolledPane();
        QCOMPARE(at.visibleLines(), 26);
        struct Row {
            std::size_t line;
            int top;
        };
        // Lines far out of view are drawn one row beyond the edge.
        for (const Row row : {Row{10, 1}, Row{12, 27}, Row{5, -12}, Row{1000, 352}})
            QCOMPARE(at.lineTop(row.line), row.top);
        struct Hit {
            int y;
            std::size_t lineCount;
            std::size_t line;
        };
        for (const Hit hit : {Hit{0, 100, 9}, Hit{1, 100, 10}, Hit{14, 100, 11}, Hit{-500, 100, 0},
                              Hit{10000, 20, 19}})
            QCOMPARE(at.lineAt(hit.y, hit.lineCount), hit.line);
        QCOMPARE(at.rowsRect(12, 13), QRect(0, 27, 500, 26));
        QCOMPARE(at.rowsRect(5, 11), QRect(0, 1, 500, 26));
        QCOMPARE(at.rowsRect(30, std::size_t(-1)), QRect(0, 261, 500, 104));
        QVERIFY(at.rowsRect(0, 5).isEmpty());
        QVERIFY(at.rowsRect(40, 50).isEmpty());
    }

    void columnsAndCells() {
        const PaneLayout at = scrolledPane();
        QCOMPARE(at.columnX(0), -11.0);
        QCOMPARE(at.columnX(5), 24.0);
        struct Hit {
            int x;
            std::size_t column;
        };
        // The nearest boundary: left of a column's middle is before it.
        for (const Hit hit : {Hit{-11, 0}, Hit{24, 5}, Hit{27, 5}, Hit{28, 6}, Hit{-100, 0}})
            QCOMPARE(at.columnAt(hit.x), hit.column);
        QCOMPARE(at.visibleColumns(), (std::pair<std::size_t, std::size_t>{2, 74}));
        QCOMPARE(at.cellRect(12, 5), QRect(24, 27, 7, 13));
        QCOMPARE(at.caretRect(12, 5), QRect(23, 27, 3, 13));
        // A column of a fraction of a pixel starts on the pixel it begins in.
        const PaneLayout fractional = scrolledPane(6.6);
        QCOMPARE(fractional.cellRect(10, 3), QRect(8, 1, 7, 13));
    }

    void scrollBarsReachTheLastPageAndTheWidestLine() {
        const PaneLayout at = scrolledPane();
        QCOMPARE(at.verticalMaximum(100), 74);
        QCOMPARE(at.verticalMaximum(10), 0);
        // 70 columns round up to 80 for the caret's room: 80 * 7 + 3 - 500.
        QCOMPARE(at.horizontalMaximum(70), 63);
        QCOMPARE(at.horizontalMaximum(0), 0);
        QCOMPARE(at.horizontalStep(), 7);
    }

    void bringingALineAndAColumnIntoViewMovesAsLittleAsItCan() {
        const PaneLayout at = scrolledPane();
        struct Line {
            std::size_t line;
            std::size_t first;
        };
        for (const Line line : {Line{5, 5}, Line{20, 10}, Line{35, 10}, Line{36, 11}})
            QCOMPARE(at.firstLineShowing(line.line), line.first);
        struct Column {
            std::size_t column;
            int scrolled;
        };
        // Leaving the area, a caret brings a quarter of it back into view beside it.
        for (const Column column : {Column{1, -115}, Column{10, 14}, Column{100, 332}})
            QCOMPARE(at.scrolledXShowing(column.column), column.scrolled);
    }
};

QTEST_APPLESS_MAIN(PaneLayoutTest)
#include "pane_layout_test.moc"
