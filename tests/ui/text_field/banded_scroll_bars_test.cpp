// The panes' scroll bars are drawn in bands, so that Qt paints the window's first
// frame without handing fills to its thread pool, and they show the same pixels as
// scroll bars drawn whole.

#include "program_fixture.hpp"

#include "ui/text_field/banded_scroll_bars.hpp"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <filesystem>
#include <fstream>
#include <string>

using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// Threads of Qt's thread pools in this process, which stay a while after their last fill.
[[nodiscard]] long pooledThreads() {
    long pooled = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        pooled += name == "Thread (pooled)" ? 1 : 0;
    }
    return pooled;
}

// Two scroll areas of a pane's size side by side in one window, the first one's bars
// drawn in bands, whose bars show `range` lines from `value` on.
struct Areas {
    Areas(int range, int value) : banded(&window), whole(&window) {
        drawScrollBarsInBands(banded);
        for (QAbstractScrollArea* area : {&banded, &whole}) {
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->setGeometry(area == &banded ? 0 : 500, 0, 500, 340);
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                bar->setRange(0, range);
                bar->setPageStep(25);
                bar->setValue(value);
                bar->setEnabled(range > 0);
            }
        }
        // Below the areas, a strip where the pointer rests on neither.
        window.resize(1000, 360);
        window.show();
    }
    QWidget window;
    QAbstractScrollArea banded;
    QAbstractScrollArea whole;
};

} // namespace

class BandedScrollBarsTest : public QObject {
    Q_OBJECT

    ApplicationSetUp setUp_;

  private slots:
    // First, while the pool has no threads yet.
    void theFirstFrameStartsNoThreadOfQtsPainting() {
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) !=
            0)
            QSKIP("only Fusion's bars are drawn in bands");
        {
            ProgramFixture f;
            (void)f.window.grab();
        }
        QCOMPARE(pooledThreads(), 0L);
    }

    void aBandedBarShowsThePixelsOfABarDrawnWhole_data() {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("pointed");
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            const char* name = orientation == Qt::Vertical ? "vertical" : "horizontal";
            QTest::addRow("%s, nothing to scroll", name) << orientation << 0 << 0 << false;
            QTest::addRow("%s, at the start", name) << orientation << 1000 << 0 << false;
            QTest::addRow("%s, in the middle", name) << orientation << 1000 << 480 << false;
            QTest::addRow("%s, the pointer on the handle", name)
                << orientation << 1000 << 480 << true;
            QTest::addRow("%s, at the end", name) << orientation << 1000 << 1000 << false;
            QTest::addRow("%s, a handle longer than a band", name)
                << orientation << 3 << 1 << false;
        }
    }
    void aBandedBarShowsThePixelsOfABarDrawnWhole() {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, range);
        QFETCH(int, value);
        QFETCH(bool, pointed);
        Areas areas(range, value);
        QVERIFY(QTest::qWaitForWindowExposed(&areas.window));
        const auto bar = [orientation](QAbstractScrollArea& area) {
            return orientation == Qt::Vertical ? area.verticalScrollBar()
                                               : area.horizontalScrollBar();
        };
        QVERIFY(bar(areas.banded)->style() != QApplication::style());
        QVERIFY(std::max(bar(areas.banded)->width(), bar(areas.banded)->height()) >
                4 * kScrollBarBandPixels);
        // Each bar is drawn as the pointer leaves it or finds it, over the middle.
        const auto drawn = [&areas, pointed](QScrollBar* shown) {
            if (pointed)
                QTest::mouseMove(shown, shown->rect().center());
            else
                QTest::mouseMove(&areas.window, QPoint(500, 350));
            return shown->grab().toImage();
        };
        const QImage banded = drawn(bar(areas.banded));
        QCOMPARE(banded, drawn(bar(areas.whole)));
    }
};

QTEST_MAIN(BandedScrollBarsTest)
#include "banded_scroll_bars_test.moc"
