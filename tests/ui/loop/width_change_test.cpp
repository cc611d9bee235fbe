// The width slider's events: one per change of its value, the title and the
// output following each, and an action that leaves the value as it was.

#include "program_fixture.hpp"

#include "core/decode/decode.hpp"

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// One step of the slider as a user takes it: 0 Right, 1 Page Up, 2 the wheel, 3 Left.
void stepSlider(QSlider* slider, int action) {
    // Every action other than 0, 1 and 2 ends in the last branch and presses Left.
    if (action != 2) {
        QTest::keyClick(slider, action == 0   ? Qt::Key_Right
                                : action == 1 ? Qt::Key_PageUp
                                              : Qt::Key_Left);
        return;
    }
    // A wheel turn has no single key to press, so the event is built by hand and sent straight to
    // the slider. An angle delta of 120 is one notch, which Qt by default turns into three single
    // steps, hence the width of 3 in the wheel row.
    const QPointF at = slider->rect().center();
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
}

// The steps as rows of a test's data: the action of stepSlider and the width it reaches.
void addSliderSteps(bool withLeftAtTheStart) {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("width");
    // The widths hold for a slider that stands at 0: a single step leads to 1, a page step to 10.
    QTest::newRow("arrow key") << 0 << 1;
    QTest::newRow("Page key") << 1 << 10;
    QTest::newRow("wheel") << 2 << 3;
    // Left at 0 cannot move the slider, yet its one event, with width 0, is expected. The test
    // that asks for false hands its width to wrapLines and so gets widths above 0 only.
    if (withLeftAtTheStart)
        QTest::newRow("Left at the start") << 3 << 0;
}

} // namespace

class WidthChangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

  private slots:
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    // Without this reset, init would build the next program while the old one is still alive,
    // since the assignment frees the old fixture last.
    void cleanup() { f_.reset(); }

    void sliderSetsTheTitleAndRewraps() {
        f_->window.setInputText(AnsiText(100, 'a'));
        f_->slider()->setValue(40);
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3, w:40"));
        // 100 bytes at width 40 make lines of 40, 40 and 20, and the short last line ends in a
        // break too.
        QCOMPARE(f_->window.outputText(), AnsiText(40, 'a') + "\r\n" + AnsiText(40, 'a') + "\r\n" +
                                              AnsiText(20, 'a') + "\r\n");
        // Width 0 means uncut: the text comes back whole, without the closing break that a cut
        // text has.
        f_->slider()->setValue(0);
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3, w:0"));
        QCOMPARE(f_->window.outputText(), AnsiText(100, 'a'));
        f_->window.setInputText("");
        f_->slider()->setValue(7);
        QCOMPARE(f_->window.outputText(), AnsiText());
    }

    void everySliderActionCounts() {
        f_->window.setInputText("abc");
        f_->slider()->setFocus();
        QTest::keyClick(f_->slider(), Qt::Key_Left); // already at 0
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3, w:0"));
        QCOMPARE(f_->window.outputText(), AnsiText("abc"));
        QTest::keyClick(f_->slider(), Qt::Key_Right);
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3, w:1"));
        // At width 1 the three bytes become three lines.
        QCOMPARE(f_->window.outputText(), AnsiText("a\r\nb\r\nc\r\n"));
    }

    void onlyAChangeOfTheSlidersValueIsANotification_data() { addSliderSteps(false); }
    void onlyAChangeOfTheSlidersValueIsANotification() {
        QFETCH(int, action);
        QFETCH(int, width);
        f_->window.setInputText("HELLO. wORLD");
        QWidget* output = f_->pane("OutputPane");
        // The output has the focus first, so that Tab reaches the slider as it does for a user.
        output->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), output);
        f_->command(CommandId::CapitaliseSentences);
        QSlider* slider = f_->slider();
        QTest::keyClick(output, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), slider);
        // The tool's title and text must outlast the slider's gaining of the focus; a notification
        // would have replaced both.
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3.2a"));
        QCOMPARE(f_->window.outputText(), AnsiText("Hello. World"));
        stepSlider(slider, action);
        QCOMPARE(slider->value(), width);
        QCOMPARE(f_->window.windowTitle(), QStringLiteral("Vexlora 1.3, w:%1").arg(width));
        // The step cuts the input, not the capitalised text shown before it. Width 3 gives "HEL",
        // "LO.", " wO" and "RLD".
        QCOMPARE(f_->window.outputText(), wrapLines("HELLO. wORLD", width));
        // The tool's text is put back so that a notification on leaving the slider would show by
        // overwriting it.
        f_->command(CommandId::CapitaliseSentences);
        QTest::keyClick(slider, Qt::Key_Backtab, Qt::ShiftModifier);
        // Leaving the slider is no notification either.
        QCOMPARE(QApplication::focusWidget(), output);
        QCOMPARE(f_->window.outputText(), AnsiText("Hello. World"));
    }

    void eachSliderStepRaisesOneWidthChange_data() { addSliderSteps(true); }
    void eachSliderStepRaisesOneWidthChange() {
        QFETCH(int, action);
        QFETCH(int, width);
        QSlider* slider = f_->slider();
        slider->setFocus();
        // The spy starts after the focus is set, so it records what the step raises and nothing
        // earlier.
        QSignalSpy raised(&f_->window, &MainWindow::raised);
        stepSlider(slider, action);
        std::vector<int> widths;
        for (const QList<QVariant>& arguments : raised) {
            const auto event = arguments.at(0).value<Event>();
            if (event.kind == EventKind::WidthChange)
                widths.push_back(event.width);
        }
        // The whole list is compared, so a second event or one for a value passed on the way
        // fails: the wheel must give {3}, not {1, 2, 3}.
        QCOMPARE(widths, std::vector<int>{width});
    }
};

QTEST_MAIN(WidthChangeTest)
#include "width_change_test.moc"
