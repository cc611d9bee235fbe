// How far a pane scrolls: the scroll bars follow the text the pane holds, however
// it came to hold it, and long texts are drawn a piece at a time.

#include "ink.hpp"
#include "shown_pane.hpp"
#include "typing.hpp"

#include "core/decode/cut_in_place.hpp"
#include "ui/text_field/text_pane.hpp"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::Ink;
using vexlora::ui::test::inkIn;
using vexlora::ui::test::showPane;
using vexlora::ui::test::typeText;

namespace {

// How the program gives a pane that held one wide line its new text.
enum class NewText { CutAtAWidth, ShownWhole, ReplacedInPlace };

} // namespace

// Each test gives the pane a text and then compares its scroll bars, caret and drawing with what
// that text needs. characterRect and positionAtPoint work in the pane's coordinates, while ink is
// measured in the viewport's, so the viewport's position is subtracted before anything drawn is
// looked at. Expected ranges come from the pane's own PaneLayout, which keeps the checks
// independent of the font's size.
class PaneScrollingTest : public QObject {
    Q_OBJECT

    QWidget host_;
    // Made in init and deleted in cleanup, so every test and every data row begins with an
    // unscrolled pane.
    TextPane* pane_ = nullptr;

  private slots:
    void init() {
        pane_ = showPane(host_);
        QVERIFY(QTest::qWaitForWindowExposed(&host_));
    }
    void cleanup() { delete pane_; }

    // The six bytes at 5,000,000 are overwritten by six others, so the line keeps its length and
    // the word's offsets are known.
    void aLongLineScrolledToItsMiddleShowsItsMiddle() {
        AnsiText line(10'000'000, 'a');
        line.replace(5'000'000, 6, "MIDDLE");
        pane_->setBytes(line);
        pane_->setCaret(5'000'000);
        // The caret is kept in view, so the middle is what shows.
        const QRect caret = pane_->characterRect(5'000'000);
        // The viewport's geometry is given in its parent's coordinates, the pane's, as the
        // character's rectangle is, so the two compare without mapping.
        QVERIFY(pane_->viewport()->geometry().contains(caret.center()));
        QCOMPARE(pane_->positionAtPoint(caret.center()), std::size_t{5'000'000});
        QVERIFY(pane_->horizontalScrollBar()->maximum() > 0);
        // Drawn there: capitals reach higher than the "a" before them.
        const auto inkOf = [this](std::size_t first) {
            // Covers six characters, first to first + 5: the whole of "MIDDLE" when first is
            // 5,000,000.
            const QRect span = pane_->characterRect(first).united(pane_->characterRect(first + 5));
            return inkIn(pane_->viewport(), span.translated(-pane_->viewport()->pos()));
        };
        const Ink middle = inkOf(5'000'000);
        // The six "a" that end right before the word: 4,999,994 to 4,999,999.
        const Ink before = inkOf(4'999'994);
        // Both spans must hold ink before their tops can be compared; y grows downwards, so the
        // higher glyph has the smaller top.
        QVERIFY(middle.top >= 0 && before.top >= 0);
        QVERIFY2(middle.top < before.top,
                 qPrintable(QStringLiteral("%1 %2").arg(middle.top).arg(before.top)));
    }

    void typingAtTheEndKeepsTheCaretInViewAndTheWheelScrolls() {
        AnsiText text;
        for (int i = 0; i < 300; ++i)
            text += "line\r\n";
        pane_->setBytes(text);
        QTest::keyClick(pane_, Qt::Key_End, Qt::ControlModifier);
        typeText(pane_, QStringLiteral("z"));
        const QRect caret = pane_->characterRect(pane_->text().caret());
        QVERIFY(pane_->viewport()->geometry().contains(caret.center()));
        const int first = pane_->firstVisibleLine();
        QVERIFY(first > 250);
        // The pixel delta is left empty, so the angle counts: 120 is one notch of a wheel, and a
        // positive one scrolls back towards the start.
        QWheelEvent wheel(QPointF(10, 10), pane_->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane_->viewport(), &wheel);
        QVERIFY(pane_->firstVisibleLine() < first);
    }

    // The area is measured while the text is empty and again with 300 lines of 200 columns, which
    // overflow both ways. A bar that hid itself when idle would change the area between the two.
    void bothScrollBarsShowAlwaysAndTheTextAreaKeepsItsSize() {
        pane_->setBytes("");
        const QSize area = pane_->viewport()->size();
        for (QScrollBar* bar : {pane_->verticalScrollBar(), pane_->horizontalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QVERIFY(!bar->isEnabled());
        }
        AnsiText text;
        for (int i = 0; i < 300; ++i)
            text += AnsiText(200, 'w') + "\r\n";
        pane_->setBytes(text);
        for (QScrollBar* bar : {pane_->verticalScrollBar(), pane_->horizontalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QVERIFY(bar->isEnabled());
        }
        QCOMPARE(pane_->viewport()->size(), area);
    }

    // Qt offers a mouse event that a disabled widget does not take to its parent, so a click on an
    // idle bar could end up as a click in the text. The caret at 2 with nothing selected would
    // show either effect: a click would move it, a double click would select a word.
    void clicksOnADisabledScrollBarLeaveTheTextAlone() {
        pane_->setBytes("alpha beta\r\ngamma");
        pane_->select(2, 2);
        for (QScrollBar* bar : {pane_->verticalScrollBar(), pane_->horizontalScrollBar()}) {
            QVERIFY(!bar->isEnabled());
            const QPoint middle = bar->rect().center();
            QTest::mouseClick(bar, Qt::LeftButton, {}, middle);
            QTest::mouseDClick(bar, Qt::LeftButton, {}, middle);
            QCOMPARE(pane_->text().selectionStart(), std::size_t{2});
            QCOMPARE(pane_->text().selectionEnd(), std::size_t{2});
        }
    }

    void aWideLineWidensTheScrollRangeAsItComesIntoViewNotAsItIsPainted() {
        // A line of TABs takes eight columns a byte, which its length does not tell.
        AnsiText text;
        // A hundred short lines push the wide one below the visible part, so its real width is not
        // yet known to the scroll range.
        for (int i = 0; i < 100; ++i)
            text += "x\r\n";
        text += AnsiText(200, '\t');
        pane_->setBytes(text);
        QScrollBar* across = pane_->horizontalScrollBar();
        const int before = across->maximum();
        // A loose bound: the maximum is in pixels and 1600 is the wide line's columns, so a range
        // that already allowed for them all would be far beyond it.
        QVERIFY(before < 200 * 8);
        // No event is handled in between, so nothing is painted.
        pane_->verticalScrollBar()->setValue(pane_->verticalScrollBar()->maximum());
        // Read after scrolling, since the layout describes the pane as it is scrolled at that
        // moment.
        const PaneLayout layout = pane_->layout();
        QCOMPARE(across->maximum(), layout.horizontalMaximum(200 * 8));
    }

    void aNarrowerTextNarrowsTheScrollRange_data() {
        QTest::addColumn<NewText>("how");
        QTest::addColumn<int>("width");
        // The pane shows some 60 columns.
        QTest::addColumn<bool>("fits");
        QTest::newRow("cut at 1") << NewText::CutAtAWidth << 1 << true;
        // 80 columns are more than the pane shows, so this row keeps a range above 0 and proves
        // that it shrinks to the new width instead of being reset.
        QTest::newRow("cut at 80") << NewText::CutAtAWidth << 80 << false;
        QTest::newRow("shown whole") << NewText::ShownWhole << 1 << true;
        QTest::newRow("replaced in place") << NewText::ReplacedInPlace << 1 << true;
    }
    void aNarrowerTextNarrowsTheScrollRange() {
        QFETCH(NewText, how);
        QFETCH(int, width);
        QFETCH(bool, fits);
        const auto columns = static_cast<std::size_t>(width);
        const AnsiText wide(200, 'x');
        pane_->setBytes(wide);
        QScrollBar* across = pane_->horizontalScrollBar();
        // Scrolled fully to the right, the bar stands at a value that the narrower text no longer
        // allows.
        across->setValue(across->maximum());
        switch (how) {
        case NewText::CutAtAWidth:
            // Cutting adds line breaks and so lengthens the text within its own memory; the room
            // for the result has to be there before the rewrite starts.
            pane_->makeRoom(0, cutSize(wide.size(), columns), wide.size() * 2);
            pane_->rewriteTail(0, columns,
                               [&](TextMemory& text) { recutInPlace(text, 0, columns); });
            break;
        case NewText::ShownWhole:
            pane_->showBytes(TextMemory(AnsiText(columns, 'y')));
            break;
        case NewText::ReplacedInPlace:
            // Replaces all 200 bytes, from 0 to the end, so nothing of the wide line is left to
            // hold the range open.
            pane_->replaceBytes(0, wide.size(), AnsiText(columns, 'y'));
            break;
        }
        // The premise of the range checks: the first line really has the new width, whichever way
        // the text came in.
        QCOMPARE(pane_->text().lineWidth(0), columns);
        QCOMPARE(across->maximum(), pane_->layout().horizontalMaximum(columns));
        QVERIFY(across->maximum() < pane_->layout().horizontalMaximum(wide.size()));
        QCOMPARE(across->maximum() == 0, fits);
    }
};

// The macro creates the QApplication before the test object, which the QWidget member needs.
QTEST_MAIN(PaneScrollingTest)
#include "pane_scrolling_test.moc"
