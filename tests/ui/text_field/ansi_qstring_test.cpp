// The bytes <-> QString boundary, checked through the real widgets: what the
// program sets into a field must read back as the same bytes.

#include "typing.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_pane.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::typeText;

// Sends bytes into a pane and a field, by setting, typing or pasting, and reads them back. Both
// widgets are made once and shared by all tests, so each test sets the contents it needs before it
// checks anything. They belong to host_, which deletes them.
class AnsiQStringTest : public QObject {
    Q_OBJECT

    QWidget host_;
    TextPane* pane_ = nullptr;
    LineField* field_ = nullptr;

    [[nodiscard]] AnsiText throughPane(const AnsiText& bytes) {
        pane_->setBytes(bytes);
        return pane_->bytes();
    }
    [[nodiscard]] AnsiText throughField(const AnsiText& bytes) {
        field_->setBytes(bytes);
        return field_->bytes();
    }

  private slots:
    void initTestCase() {
        pane_ = new TextPane(&host_);
        field_ = new LineField(&host_);
        // The host is shown because later tests give the widgets the focus and send them keys.
        host_.show();
    }

    void everySingleByteSurvivesBothFields() {
        // The range includes CR and LF, which a field of one line must also give back when the
        // program sets them.
        for (int b = 0; b < 256; ++b) {
            const AnsiText bytes(1, static_cast<char>(b));
            QCOMPARE(throughPane(bytes), bytes);
            // No field holds a NUL.
            if (b != 0)
                QCOMPARE(throughField(bytes), bytes);
        }
    }

    void randomStringsSurviveBothFields() {
        // With a fixed seed a failing string turns up again in the next run. The strings have 1 to
        // 39 bytes, as the upper bound of bounded is excluded.
        QRandomGenerator random(20261222);
        for (int round = 0; round < 3000; ++round) {
            AnsiText bytes(random.bounded(1, 40), ' ');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(0, 256));
            // Line breaks and lone CR or LF must mix often.
            if (round % 3 == 0)
                bytes.insert(random.bounded(static_cast<int>(bytes.size())), "\r\n\n\r");
            // The pane is checked before the NULs are taken out, since it can hold them and the
            // field cannot.
            QCOMPARE(throughPane(bytes), bytes);
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
            QCOMPARE(throughField(bytes), bytes);
        }
    }

    void everyKindOfBreakEndsALineAndTheBytesStay() {
        pane_->setBytes("a\r\nb\rc\nd");
        // The pair CR LF counts as one break, so three breaks make four lines; a count of five
        // would mean that the pair was split.
        QCOMPARE(pane_->text().lineCount(), std::size_t{4});
        QCOMPARE(pane_->bytes(), AnsiText("a\r\nb\rc\nd"));
    }

    void longCellTextIsNotCut() {
        // Far more than 32767 characters, where a plain QLineEdit cuts its text by default.
        const AnsiText bytes(100000, 'x');
        QCOMPARE(throughField(bytes), bytes);
    }

    void typedCharactersBecomeTheirBytes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cyrillic") << QString::fromUtf16(u"Жё") << QByteArray("\xC6\xB8");
        // In windows-1251 the euro sign is the byte 0x88, which has nothing in common with its
        // code point U+20AC, so a plain cast of the character would fail here.
        QTest::newRow("euro and no-break space")
            << QString::fromUtf16(u"\u20AC\u00A0") << QByteArray("\x88\xA0");
        QTest::newRow("lacking in the code page")
            << QString::fromUtf16(u"a\u4E2Db") << QByteArray("a?b");
        // The character is a surrogate pair, two units in a QString, and must still give a single
        // question mark.
        QTest::newRow("outside the BMP is one ?")
            << QString::fromUtf16(u"x\U0001F600y") << QByteArray("x?y");
        // Put together from a QChar, because fromUtf16 would stop at a NUL in the literal.
        QTest::newRow("NUL vanishes") << QString(QChar(0)) + u'z' << QByteArray("z");
    }
    void typedCharactersBecomeTheirBytes() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        field_->setBytes({});
        field_->setFocus();
        typeText(field_, typed);
        QCOMPARE(QByteArray::fromStdString(field_->bytes()), bytes);
        pane_->setBytes("");
        pane_->setFocus();
        typeText(pane_, typed);
        QCOMPARE(QByteArray::fromStdString(pane_->bytes()), bytes);
    }

    void copyGivesTheRealTextAndTheExactBytes() {
        // Holds a pair, a lone LF and a lone CR, along with control characters and 0x98, a byte to
        // which windows-1251 assigns no character.
        const AnsiText bytes("a\x01\tb\r\nc\x7F\n\x98\rd");
        pane_->setBytes(bytes);
        pane_->selectAll();
        pane_->copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        // In the plain text the pair has become a single LF and looks like the lone one, so the
        // text alone cannot restore the bytes; the second format carries them unchanged.
        QCOMPARE(copied->text(), QString::fromUtf16(u"a\u0001\tb\nc\u007F\n\u0098\rd"));
        QCOMPARE(copied->data(QStringLiteral("text/plain;charset=windows-1251")).toStdString(),
                 bytes);
        // Pasted back in Vexlora, a lone LF or CR stays what it was.
        pane_->setBytes("");
        pane_->paste();
        QCOMPARE(pane_->bytes(), bytes);
    }

    void copyFromACellGivesTheRealText() {
        const QString real = QString::fromUtf16(u"a\u0001\tb\u001Bc\u007F");
        field_->setFocus();
        const auto copyBy = [this](const std::function<void()>& request) {
            // The literal is split because a hexadecimal escape takes in every hex digit that
            // follows: "\x1Bc" would be read as one number. The contents are set anew for each
            // request, as Cut empties the field.
            field_->setBytes("a\x01\tb\x1B"
                             "c\x7F");
            field_->selectAll();
            // Cleared so that the result of an earlier request cannot pass for this one's.
            QApplication::clipboard()->clear();
            request();
            return QApplication::clipboard()->text();
        };
        QCOMPARE(copyBy([this] { field_->copy(); }), real);
        QCOMPARE(copyBy([this] { QTest::keySequence(field_, QKeySequence::Copy); }), real);

        QSignalSpy edits(field_, &LineField::edited);
        QCOMPARE(copyBy([this] { QTest::keySequence(field_, QKeySequence::Cut); }), real);
        QCOMPARE(field_->bytes(), AnsiText());
        // The spy is already running when copyBy sets the field's contents, so a count of one also
        // shows that setting bytes from the program is not reported as an edit.
        QCOMPARE(edits.count(), 1);

        // The context menu's entries do the same.
        QCOMPARE(copyBy([this] {
                     // The menu runs a loop of its own, and sendEvent returns only when it is
                     // closed. The choice is therefore queued beforehand and made from within that
                     // loop; without the close at its end the test would hang.
                     QTimer::singleShot(0, [] {
                         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         QVERIFY(menu != nullptr);
                         for (QAction* action : menu->actions())
                             if (action->text() == QLatin1String("&Copy"))
                                 action->trigger();
                         menu->close();
                     });
                     QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                             field_->mapToGlobal(QPoint(2, 2)));
                     QApplication::sendEvent(field_, &event);
                 }),
                 real);

        // And what was copied pastes back as the same bytes.
        field_->setBytes({});
        field_->paste();
        QCOMPARE(field_->bytes(), AnsiText("a\x01\tb\x1B"
                                           "c\x7F"));
    }

    void copyingBetweenPaneAndFieldKeepsEveryByteOfALine() {
        const AnsiText bytes("a\tb\x01\x98\x7F\xFF");
        // The breaks lie behind the part under test, so the field's paste has to drop two further
        // lines.
        pane_->setBytes(bytes + "\r\nnext\nlast");
        pane_->selectAll();
        pane_->copy();
        // A field holds one line: a paste keeps what comes before the first break.
        field_->setBytes("");
        field_->paste();
        QCOMPARE(field_->bytes(), bytes);
        // The way back: what the field copies must give the pane the same bytes, again with 0x98
        // and the control characters.
        field_->selectAll();
        field_->copy();
        pane_->setBytes("");
        pane_->paste();
        QCOMPARE(pane_->bytes(), bytes);
    }

    void pastedControlCharactersBecomeTheirBytes() {
        pane_->setBytes("");
        // setText offers plain text without the byte format, as another program would. The NUL is
        // appended separately because fromUtf16 ends at the first one.
        QApplication::clipboard()->setText(QString::fromUtf16(u"x\u0002\r\ny\nz\r!") + QChar(0) +
                                           QChar(0x2713));
        pane_->paste();
        // From plain text a lone LF becomes CR LF while a lone CR stays. The NUL is dropped, and
        // the check mark, which the code page lacks, becomes a question mark.
        QCOMPARE(pane_->bytes(), AnsiText("x\x02\r\ny\r\nz\r!?"));
    }

    void caretByteCountsALineBreakAsItsTwoBytes() {
        pane_->setBytes("A\r\n\x05");
        // Position 2 lies inside the pair: the caret stands before it.
        const std::optional<unsigned char> expected[] = {'A', '\r', '\r', 0x05, std::nullopt};
        // Four bytes have five caret positions. The last one stands behind the text, where there
        // is no byte to report.
        for (std::size_t position = 0; position < 5; ++position) {
            pane_->setCaret(position);
            QCOMPARE(pane_->byteAtCaret(), expected[position]);
        }
    }
};

QTEST_MAIN(AnsiQStringTest)
#include "ansi_qstring_test.moc"
