// The width slider pages towards a click anywhere in its 500 x 20 area.

#include "program_fixture.hpp"

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

class WidthSliderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

  private slots:
    // Qt Test calls this before each data row too, so every row starts from an untouched slider,
    // not from where the last row's clicks left it.
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { f_.reset(); }

    void aClickOnAnyRowPagesTowardsIt_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 20; ++row)
            QTest::addRow("row %d", row) << row;
    }
    void aClickOnAnyRowPagesTowardsIt() {
        QFETCH(int, row);
        QSlider* slider = f_->slider();
        QCOMPARE(slider->size(), QSize(500, 20));
        // x = 400 lies to the right of the handle of a new slider, so the value rises by one page
        // step.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(400, row));
        QCOMPARE(slider->value(), slider->pageStep());
        QCOMPARE(f_->window.windowTitle(),
                 QStringLiteral("Vexlora 1.3, w:%1").arg(slider->pageStep()));

        // From 80 the handle lies to the right of x = 100, so the second click pages down.
        slider->setValue(80);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(100, row));
        QCOMPARE(slider->value(), 80 - slider->pageStep());
    }
};

QTEST_MAIN(WidthSliderTest)
#include "width_slider_test.moc"
