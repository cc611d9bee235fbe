// The X11 primary selection of the panes and the fields: it holds what was
// selected when it was offered, so a middle click that collapses the selection
// still pastes it, and other programs get it after the selection has gone.

#include "typing.hpp"

#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_pane.hpp"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::typeText;

// The tests select with the mouse, read the offered text back from the clipboard's Selection mode,
// and then paste it or change the text under it. One pane and one field serve all the tests, and
// the primary selection outlives each of them, so a test sets its own text and makes its own
// selection before it checks an offer.
class PrimarySelectionTest : public QObject {
    Q_OBJECT

    QWidget host_;
    // Both widgets are children of host_, which deletes them.
    TextPane* pane_ = nullptr;
    LineField* field_ = nullptr;

    // A point on the left part of the character at pos, in the viewport.
    [[nodiscard]] QPoint paneAt(std::size_t pos) const {
        // A quarter into the cell the nearest boundary is the one before the character, so a click
        // there puts the caret at pos and not at pos + 1.
        const QRect cell = pane_->characterRect(pos);
        return pane_->viewport()->mapFrom(
            pane_, QPoint(cell.left() + cell.width() / 4, cell.center().y()));
    }
    // The field takes mouse events itself, without a viewport, so its own coordinates need no
    // mapping.
    [[nodiscard]] QPoint fieldAt(std::size_t pos) const {
        const QRect cell = field_->characterRect(pos);
        return QPoint(cell.left() + 1, cell.center().y());
    }
    [[nodiscard]] static QString offered() {
        return QApplication::clipboard()->text(QClipboard::Selection);
    }

  private slots:
    void initTestCase() {
        // Where the platform has no primary selection the run fails here, and none of the tests
        // below is started.
        QVERIFY(QApplication::clipboard()->supportsSelection());
        pane_ = new TextPane(&host_);
        pane_->setGeometry(0, 0, 500, 300);
        field_ = new LineField(&host_);
        field_->setGeometry(10, 320, 300, 20);
        host_.resize(520, 360);
        host_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host_));
    }

    void aMiddleClickPastesThePanesOwnSelectionWhereItClicks() {
        pane_->setBytes("alpha beta\r\nnext");
        // The drag goes from 5, the space, to 9, before the final "a", which selects the four
        // characters " bet".
        QTest::mousePress(pane_->viewport(), Qt::LeftButton, {}, paneAt(5));
        QTest::mouseMove(pane_->viewport(), paneAt(9));
        QTest::mouseRelease(pane_->viewport(), Qt::LeftButton, {}, paneAt(9));
        QCOMPARE(pane_->text().selectedText(), AnsiText(" bet"));
        // The offer may come a little after the mouse is released, so this waits for it.
        QTRY_COMPARE(offered(), QStringLiteral(" bet"));
        // The end of the next line, past its last character.
        const QRect last = pane_->characterRect(15);
        const QPoint end =
            pane_->viewport()->mapFrom(pane_, QPoint(last.right() + 4, last.center().y()));
        // Position 15 is the last "t", and the click lands four pixels beyond it. The caret goes
        // to 16, the selection collapses, and the paste must still have " bet" to insert.
        QTest::mouseClick(pane_->viewport(), Qt::MiddleButton, {}, end);
        QCOMPARE(pane_->bytes(), AnsiText("alpha beta\r\nnext bet"));
    }

    void whatWasOfferedStaysOnceTheSelectionAndTheTextChange() {
        pane_->setBytes("alpha beta");
        pane_->setFocus();
        pane_->select(0, 5);
        // Position 7 lies within "beta"; the word replaces the selection of "alpha" made just
        // before.
        QTest::mouseDClick(pane_->viewport(), Qt::LeftButton, {}, paneAt(7));
        QCOMPARE(pane_->text().selectedText(), AnsiText("beta"));
        QTRY_COMPARE(offered(), QStringLiteral("beta"));
        // Puts the caret at 1 with nothing selected, as the "x" typed next shows by landing
        // between "a" and "l".
        QTest::mouseClick(pane_->viewport(), Qt::LeftButton, {}, paneAt(1));
        QCOMPARE(offered(), QStringLiteral("beta"));
        typeText(pane_, QStringLiteral("x"));
        QCOMPARE(pane_->bytes(), AnsiText("axlpha beta"));
        QCOMPARE(offered(), QStringLiteral("beta"));
    }

    void aFieldPastesItsOwnSelectionToo() {
        field_->setBytes("abcdef");
        QTest::mousePress(field_, Qt::LeftButton, {}, fieldAt(1));
        QTest::mouseMove(field_, fieldAt(4));
        QTest::mouseRelease(field_, Qt::LeftButton, {}, fieldAt(4));
        QCOMPARE(field_->text().selectedText(), AnsiText("bcd"));
        // The last of the six characters; a click to its right puts the caret at 6, the end.
        const QRect last = field_->characterRect(5);
        QTest::mouseClick(field_, Qt::MiddleButton, {},
                          QPoint(last.right() + 4, last.center().y()));
        QCOMPARE(field_->bytes(), AnsiText("abcdefbcd"));
    }
};

QTEST_MAIN(PrimarySelectionTest)
#include "primary_selection_test.moc"
