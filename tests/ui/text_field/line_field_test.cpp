// The one-line field: short entries fit a 20-pixel cell whole, the unassigned
// byte has a visible mark, characters without a byte become "?", it holds one
// line, and an entry of any length is edited whole, undo included.

#include "typing.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/line_field.hpp"

#include "core/ansi/ansi.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::typeText;

namespace {

// A text whose every position can be told from the others.
[[nodiscard]] AnsiText numbered(std::size_t size) {
    AnsiText text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return text;
}

} // namespace

class LineFieldTest : public QObject {
    Q_OBJECT

    QWidget host_;
    LineField* cell_ = nullptr;

    [[nodiscard]] QString shown() const { return toCellString(cell_->bytes()); }
    // Whether the cell shows its whole text: from the caret at its end the text
    // reaches back no further than the cell's left edge (give or take the caret's
    // rounding to a pixel).
    [[nodiscard]] bool showsWhole() {
        cell_->editable().setCaret(cell_->text().size(), false);
        cell_->caretMoved();
        const qreal advance = QFontMetricsF(cell_->shownFont()).horizontalAdvance(shown());
        const int caret = cell_->caretRect().center().x();
        return caret - advance > -1.5 && caret < cell_->width();
    }
    // Whether the caret is drawn within the field.
    [[nodiscard]] bool caretInView() const {
        return cell_->rect().contains(cell_->caretRect().center());
    }

  private slots:
    void initTestCase() {
        cell_ = new LineField(&host_);
        cell_->setGeometry(8, 380, 20, 20);
        host_.resize(100, 500);
        host_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host_));
    }
    void init() {
        cell_->setBytes({});
        cell_->setFocus();
    }

    void shortEntriesShowWholeInACell() {
        // Two of the same character are as wide as any two-character entry gets.
        std::vector<AnsiText> entries = {"{0}"};
        for (int b = 1; b < 256; ++b) {
            if (b == '\t')
                continue; // blank space, which stops at tab stops
            entries.push_back(AnsiText(1, static_cast<char>(b)));
            entries.push_back(AnsiText(2, static_cast<char>(b)));
        }
        for (const AnsiText& entry : entries) {
            cell_->setBytes(entry);
            QVERIFY2(showsWhole(), qPrintable(toCellString(entry)));
            QCOMPARE(cell_->size(), QSize(20, 20));
        }
        // A longer entry keeps the font and scrolls, also in a wide field.
        cell_->setBytes("Hello");
        QCOMPARE(cell_->shownFont(), QApplication::font());
        QVERIFY(!showsWhole());
        QVERIFY(caretInView());
        LineField wide(&host_);
        wide.setGeometry(0, 0, 100, 20);
        wide.setBytes(AnsiText(15, 'w'));
        QCOMPARE(wide.shownFont(), QApplication::font());
    }

    void theUnassignedByteShowsAMarkAndCopiesAsItself() {
        cell_->setBytes("a\x98z");
        const QChar mark = shown().at(1);
        QVERIFY(mark != QChar(0x98));
        QVERIFY(QFontMetrics(cell_->shownFont()).inFont(mark));
        QCOMPARE(cell_->bytes(), AnsiText("a\x98z"));
        cell_->selectAll();
        cell_->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf16(u"a\u0098z"));
        // What was copied pastes back as the byte, and so does the mark.
        cell_->setBytes({});
        cell_->paste();
        QApplication::clipboard()->setText(QString(mark));
        cell_->paste();
        QCOMPARE(cell_->bytes(), AnsiText("a\x98z\x98"));
    }

    void charactersWithoutAByteBecomeAQuestionMarkInTheField_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("typed check mark")
            << QString::fromUtf16(u"\u2713") << false << QByteArray("?");
        QTest::newRow("typed outside the BMP")
            << QString::fromUtf16(u"x\U0001F600y") << false << QByteArray("x?y");
        QTest::newRow("pasted") << QString::fromUtf16(u"a\u20AC\u2713b") << true
                                << QByteArray("a\x88?b");
        QTest::newRow("pasted NUL")
            << QString(u'n') + QChar(0) + QChar(0x4E2D) << true << QByteArray("n?");
    }
    void charactersWithoutAByteBecomeAQuestionMarkInTheField() {
        QFETCH(QString, entered);
        QFETCH(bool, pasted);
        QFETCH(QByteArray, bytes);
        QSignalSpy edits(cell_, &LineField::edited);
        if (pasted) {
            QApplication::clipboard()->setText(entered);
            QTest::keySequence(cell_, QKeySequence::Paste);
        } else {
            typeText(cell_, entered);
        }
        QCOMPARE(QByteArray::fromStdString(cell_->bytes()), bytes);
        QCOMPARE(cell_->text().caret(), cell_->text().size());
        QVERIFY(!edits.isEmpty());
        cell_->selectAll();
        cell_->copy();
        QCOMPARE(QApplication::clipboard()->text(), toCellString(bytes.toStdString()));
    }

    void theFieldHoldsOneLine_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QStringLiteral("line 0\r\n001") << QByteArray("xline 0y");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QByteArray("xay");
        QTest::newRow("a lone CR") << QStringLiteral("a\rb") << QByteArray("xay");
        QTest::newRow("a break first") << QStringLiteral("\nb") << QByteArray("xy");
    }
    void theFieldHoldsOneLine() {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, bytes);
        cell_->setBytes("xy");
        cell_->editable().setCaret(1, false);
        QApplication::clipboard()->setText(pasted);
        cell_->paste();
        QCOMPARE(QByteArray::fromStdString(cell_->bytes()), bytes);
        // Enter is not the field's: it goes on to the window.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(cell_, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(QByteArray::fromStdString(cell_->bytes()), bytes);
    }

    void aBreakTheProgramSetStaysAloneInItsField() {
        // Entry 10 of the Identity set is one LF: typing beside it is refused.
        cell_->setBytes("\n");
        cell_->editable().setCaret(1, false);
        QSignalSpy edits(cell_, &LineField::edited);
        typeText(cell_, QStringLiteral("x"));
        QCOMPARE(cell_->bytes(), AnsiText("\n"));
        QCOMPARE(edits.count(), 0);
        cell_->selectAll();
        typeText(cell_, QStringLiteral("x"));
        QCOMPARE(cell_->bytes(), AnsiText("x"));
        QCOMPARE(edits.count(), 1);
    }

    void aTenMegabyteEntryIsEditedWholeWithItsUndo() {
        const AnsiText entry = numbered(10'000'000);
        cell_->setBytes(entry);
        QVERIFY(cell_->bytes() == entry);
        QSignalSpy edits(cell_, &LineField::edited);
        typeText(cell_, QStringLiteral("<"));
        QTest::keyClick(cell_, Qt::Key_End);
        QVERIFY(caretInView());
        typeText(cell_, QStringLiteral(">"));
        QVERIFY(cell_->bytes() == "<" + entry + ">");
        QTest::keyClick(cell_, Qt::Key_Backspace);
        QTest::keyClick(cell_, Qt::Key_Home);
        QTest::keyClick(cell_, Qt::Key_Delete);
        QVERIFY(cell_->bytes() == entry);
        QCOMPARE(edits.count(), 4);

        // Select all takes the whole entry, for copying and for typing over.
        cell_->selectAll();
        cell_->copy();
        QCOMPARE(QApplication::clipboard()->text().size(), qsizetype(entry.size()));
        typeText(cell_, QStringLiteral("Q"));
        QCOMPARE(cell_->bytes(), AnsiText("Q"));
        // And undo brings all of it back, then each edit before it.
        QTest::keyClick(cell_, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(cell_->bytes() == entry);
        QTest::keyClick(cell_, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(cell_->bytes() == "<" + entry);
    }

    void theCaretWalksThroughALongEntryAndStaysInView() {
        const AnsiText entry = numbered(3000);
        cell_->setBytes(entry);
        const std::size_t steps = 1600;
        for (std::size_t i = 0; i < steps; ++i) {
            QTest::keyClick(cell_, Qt::Key_Right);
            QVERIFY(caretInView());
        }
        typeText(cell_, QStringLiteral("|"));
        QCOMPARE(cell_->bytes(), entry.substr(0, steps) + "|" + entry.substr(steps));
        // The byte before the caret is drawn just left of it.
        const QRect before = cell_->characterRect(steps);
        QVERIFY(std::abs(before.right() + 1 - cell_->caretRect().center().x()) <= 1);
        // Shift+Home selects back to the very start.
        QTest::keyClick(cell_, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(cell_, Qt::Key_Delete);
        QCOMPARE(cell_->bytes(), entry.substr(steps));
        // Shift+End from the middle, cut.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(cell_, Qt::Key_Right);
        QTest::keyClick(cell_, Qt::Key_End, Qt::ShiftModifier);
        QTest::keySequence(cell_, QKeySequence::Cut);
        QCOMPARE(cell_->bytes(), entry.substr(steps, 10));
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromLatin1(entry.substr(steps + 10).c_str()));
    }

    void anInputMethodReplacesTextAroundTheCaret() {
        cell_->setBytes("abcdef");
        cell_->editable().setCaret(4, false);
        QInputMethodEvent replacing;
        replacing.setCommitString(QStringLiteral("XY"), -2, 2);
        QApplication::sendEvent(cell_, &replacing);
        QCOMPARE(cell_->bytes(), AnsiText("abXYef"));
        QCOMPARE(cell_->text().caret(), std::size_t{4});
        QCOMPARE(cell_->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QStringLiteral("abXYef"));
        QCOMPARE(cell_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
    }
};

QTEST_MAIN(LineFieldTest)
#include "line_field_test.moc"
