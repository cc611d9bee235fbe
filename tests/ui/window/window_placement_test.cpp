// The window is centred on a screen wider and taller than it.

#include "program_fixture.hpp"

#include <QScreen>

using namespace vexlora::ui::test;

class WindowPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    void windowIsCentredOnThePrimaryScreen() {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // The expected positions below are written for this screen size, so another one fails here
        // first.
        QCOMPARE(screen, QSize(1920, 1080));
        ProgramFixture f;
        // Centring counts the frame: an outer width of 1000 would give x = (1920 - 1000) / 2 =
        // 460, while size() below leaves the frame out.
        const QRect outer = f.window.frameGeometry();
        QCOMPARE(outer.x(), (1920 - outer.width()) / 2);
        QCOMPARE(outer.y(), (1080 - outer.height()) / 2);
        QCOMPARE(f.window.size(), QSize(1000, 640));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
