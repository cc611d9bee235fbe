// The pane widget driven as a user drives it: keys, the mouse, the clipboard, an
// input method and assistive tools.

#include "shown_pane.hpp"
#include "support/pane_model.hpp"
#include "typing.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/clipboard_bytes.hpp"
#include "ui/text_field/text_pane.hpp"
#include "ui/window/accessibility.hpp"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::test::PaneModel;
using vexlora::ui::test::showPane;
using vexlora::ui::test::typeText;

namespace {

// Pasting from this must give back the very bytes, as the random test relies on. The clipboard
// takes ownership of the mime data, so nothing here deletes it.
void putOnClipboard(const AnsiText& bytes) {
    QApplication::clipboard()->setMimeData(new AnsiMimeData(bytes, toPaneClipboardText));
}

// The entries of the pane's context menu, each with whether it can be chosen.
QStringList contextMenuOf(TextPane* pane) {
    QStringList entries;
    // The menu runs an event loop of its own while the event below is being sent. The reader is
    // therefore queued beforehand: it fires inside that loop, and entries is still alive when it
    // does.
    QTimer::singleShot(0, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Qt writes an entry's shortcut after a TAB, so only the part before it is kept: the label
        // does not depend on the platform's keys. Separators carry no label and are left out.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().section(u'\t', 0, 0) +
                               (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        // Ends the menu's loop; until then sendEvent does not return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            pane->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane, &event);
    return entries;
}

} // namespace

// Input goes in as Qt events, and the results are read from the pane's bytes, caret, selection,
// edited signal and drawn pixels. A random run compares the pane with PaneModel after every step;
// the other tests take one way of input each. Every test gets a new pane, hence an empty undo
// history, but the clipboard is shared, so a test that depends on it fills or clears it first.
class TextPaneTest : public QObject {
    Q_OBJECT

    QWidget host_;
    TextPane* pane_ = nullptr;

    // A point in the viewport on the left part of a column of a visible line, which
    // is nearer to the column's left edge than to its right one.
    [[nodiscard]] QPoint pointAt(std::size_t line, std::size_t column) const {
        // Counts columns from the line's first character, not bytes, so a column past the line's
        // end works too; after a TAB, column and byte offset differ. The line's start must not be
        // scrolled out sideways.
        const QRect first = pane_->characterRect(pane_->text().lineStart(line));
        const int x = first.left() + static_cast<int>(column) * first.width() + first.width() / 4;
        return pane_->viewport()->mapFrom(pane_, QPoint(x, first.center().y()));
    }

  private slots:
    // Done once, before a pane is asked for its interface, because Qt keeps the interface it has
    // made for an object.
    void initTestCase() { installAccessibility(); }
    void init() {
        pane_ = showPane(host_);
        QVERIFY(QTest::qWaitForWindowExposed(&host_));
    }
    void cleanup() { delete pane_; }

    // Runs 12 fixed seeds of 250 steps, so a failure repeats exactly. Each step does the same
    // thing to the pane and to the model, and then text, caret, anchor and number of edits must
    // agree.
    void randomKeyEditsAgreeWithAPlainStringModel() {
        // Each of these is one UTF-16 unit, so taking one unit at random gives a whole character.
        // The check mark has no byte, so the model is given the converted text and not the
        // character.
        const QString characters = QString::fromUtf16(u"ab Z.\u0416\u0451\u20AC\u2713\u00A0");
        const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(pane_, key, modifiers);
        };
        for (quint32 seed = 1; seed <= 12; ++seed) {
            QRandomGenerator random(seed);
            PaneModel model;
            pane_->setBytes("");
            // Made after the text is emptied and anew for every seed, so its count starts at 0
            // together with the new model's.
            QSignalSpy edits(pane_, &TextPane::edited);
            for (int step = 0; step < 250; ++step) {
                // Drawn in every step, even when the chosen action ignores them, so the sequence
                // of draws does not depend on what an action uses.
                const bool extend = random.bounded(3) == 0;
                const Qt::KeyboardModifiers shift = extend ? Qt::ShiftModifier : Qt::NoModifier;
                const bool forward = random.bounded(2) == 1;
                const char* what = "";
                // Gives 0 to 15: typing has three of the sixteen values and so comes up most
                // often, and 15 falls to the default case.
                switch (random.bounded(16)) {
                case 0:
                case 1:
                case 2: {
                    const QString typed = characters.mid(random.bounded(characters.size()), 1);
                    typeText(pane_, typed);
                    model.type(fromPaneClipboardText(typed));
                    what = "type";
                    break;
                }
                case 3:
                    // Return and Enter, with Shift or without, all insert the same CR LF.
                    press(forward ? Qt::Key_Return : Qt::Key_Enter, shift);
                    model.type("\r\n");
                    what = "enter";
                    break;
                case 4:
                    press(Qt::Key_Backspace, {});
                    model.backspace();
                    what = "backspace";
                    break;
                case 5:
                    press(Qt::Key_Delete, {});
                    model.del();
                    what = "delete";
                    break;
                case 6:
                    press(forward ? Qt::Key_Right : Qt::Key_Left, shift);
                    forward ? model.right(extend) : model.left(extend);
                    what = "left or right";
                    break;
                case 7:
                    press(forward ? Qt::Key_Down : Qt::Key_Up, shift);
                    model.vertical(forward ? 1 : -1, extend);
                    what = "up or down";
                    break;
                case 8:
                    press(forward ? Qt::Key_End : Qt::Key_Home, shift);
                    forward ? model.end(extend) : model.home(extend);
                    what = "home or end";
                    break;
                case 9:
                    // Ctrl makes the step a whole word, and Shift may be added to extend the
                    // selection.
                    press(forward ? Qt::Key_Right : Qt::Key_Left, shift | Qt::ControlModifier);
                    forward ? model.wordRight(extend) : model.wordLeft(extend);
                    what = "word";
                    break;
                case 10:
                    press(Qt::Key_Z, Qt::ControlModifier);
                    model.undo();
                    what = "undo";
                    break;
                case 11:
                    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                    model.redo();
                    what = "redo by Ctrl+Shift+Z";
                    break;
                case 12:
                    press(Qt::Key_Y, Qt::ControlModifier);
                    model.redo();
                    what = "redo by Ctrl+Y";
                    break;
                case 13: {
                    // Zero to four bytes of any value, so lone CRs and LFs, NULs and halves of a
                    // CR LF turn up in the text and the later caret moves have to cope with them.
                    AnsiText bytes(random.bounded(5), '\0');
                    for (char& c : bytes)
                        c = static_cast<char>(random.bounded(256));
                    putOnClipboard(bytes);
                    press(Qt::Key_V, Qt::ControlModifier);
                    model.paste(bytes);
                    what = "paste";
                    break;
                }
                case 14:
                    press(Qt::Key_X, Qt::ControlModifier);
                    // A cut is modelled as pasting nothing over the selection. Without a selection
                    // the model is left alone, as the key must then change nothing and report no
                    // edit.
                    if (model.caret != model.anchor)
                        model.paste("");
                    what = "cut";
                    break;
                default: {
                    // Either a text with every kind of break, CR LF, LF and a lone CR, an empty
                    // line and a TAB, or the same text once more.
                    const AnsiText text = forward ? AnsiText("x\r\n\ny\rz\t!") : model.text;
                    pane_->setBytes(text);
                    model.setText(text);
                    // Text set by the program puts the caret at the start and selects nothing.
                    model.place(0, false);
                    what = "set by the program";
                    break;
                }
                }
                // Names the seed, step and action, which is what it takes to replay a failure.
                const QByteArray where =
                    QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(what).toUtf8();
                QVERIFY2(pane_->bytes() == model.text, where.constData());
                QVERIFY2(pane_->text().caret() == model.caret, where.constData());
                QVERIFY2(pane_->text().anchor() == model.anchor, where.constData());
                // One notification for every edit that changed the text, none for the program's.
                QVERIFY2(static_cast<std::size_t>(edits.count()) == model.changes,
                         where.constData());
            }
        }
    }

    void clicksAndDragsPlaceTheCaretAndSelect() {
        pane_->setBytes("first line\r\nsecond\tline\nthird");
        QTest::mouseClick(pane_->viewport(), Qt::LeftButton, {}, pointAt(1, 3));
        QCOMPARE(pane_->text().caret(), std::size_t{15});
        // Shift keeps the anchor at 15 and moves the caret to 26, two into "third", so the
        // selection runs across the TAB and the break.
        QTest::mouseClick(pane_->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(2, 2));
        QCOMPARE(pane_->text().selectedText(), AnsiText("ond\tline\nth"));
        // Past the end of a line, the caret goes to its end, after a TAB to its far side.
        QTest::mouseClick(pane_->viewport(), Qt::LeftButton, {}, pointAt(1, 40));
        // The line is only 12 columns wide: six letters, a TAB up to column 8 and four letters.
        // Column 40 is well past that.
        QCOMPARE(pane_->text().caret(), pane_->text().lineEnd(1));
        QTest::mousePress(pane_->viewport(), Qt::LeftButton, {}, pointAt(0, 0));
        QTest::mouseMove(pane_->viewport(), pointAt(0, 5));
        QTest::mouseRelease(pane_->viewport(), Qt::LeftButton, {}, pointAt(0, 5));
        QCOMPARE(pane_->text().selectedText(), AnsiText("first"));
        QTest::mouseDClick(pane_->viewport(), Qt::LeftButton, {}, pointAt(1, 2));
        QCOMPARE(pane_->text().selectedText(), AnsiText("second"));
        // Has to follow the double click directly and at the same point: it counts as the third
        // click, which selects the line with its break.
        QTest::mouseClick(pane_->viewport(), Qt::LeftButton, {}, pointAt(1, 2));
        QCOMPARE(pane_->text().selectedText(), AnsiText("second\tline\n"));
    }

    void contextMenuOffersTheUsualEntriesWhenTheyApply() {
        pane_->setBytes("abc");
        // The clipboard may still hold what an earlier test copied, which would enable Paste.
        QApplication::clipboard()->clear();
        QCOMPARE(contextMenuOf(pane_),
                 QStringList({"&Undo (off)", "&Redo (off)", "Cu&t (off)", "&Copy (off)",
                              "&Paste (off)", "Delete (off)", "Select All"}));
        pane_->select(0, 2);
        // The copy fills the clipboard and enables Paste. Typing then replaces the selected "ab",
        // which gives Undo something to take back and leaves no selection for Cut, Copy and
        // Delete.
        QTest::keyClick(pane_, Qt::Key_C, Qt::ControlModifier);
        typeText(pane_, QStringLiteral("x"));
        QCOMPARE(contextMenuOf(pane_),
                 QStringList({"&Undo", "&Redo (off)", "Cu&t (off)", "&Copy (off)", "&Paste",
                              "Delete (off)", "Select All"}));
    }

    void anInputMethodsCharactersBecomeBytesInThePaneItself() {
        pane_->setBytes("");
        QSignalSpy edits(pane_, &TextPane::edited);
        // Only a composition so far: the text is not in the bytes until it is committed.
        QInputMethodEvent composing(QStringLiteral("\u0436"), {});
        QApplication::sendEvent(pane_, &composing);
        QCOMPARE(pane_->bytes(), AnsiText());
        QInputMethodEvent committed;
        committed.setCommitString(QString::fromUtf16(u"\u0416x\u20AC\u2713"));
        QApplication::sendEvent(pane_, &committed);
        // One byte for each of the four characters, the last of them a "?" because a check mark
        // has no byte. They arrive as a single edit and leave the caret at 4.
        QCOMPARE(pane_->bytes(), AnsiText("\xC6x\x88?"));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(pane_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
        QCOMPARE(pane_->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QString::fromUtf16(u"\u0416x\u20AC?"));
    }

    void assistiveToolsReadTheBytesCaretAndSelection() {
        pane_->setBytes(AnsiText("one\r\n\xE4\xE2\xE0"));
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(pane_);
        QVERIFY(pane != nullptr);
        QCOMPARE(pane->role(), QAccessible::EditableText);
        QVERIFY(pane->state().multiLine && pane->state().editable);
        QAccessibleTextInterface* text = pane->textInterface();
        QVERIFY(text != nullptr);
        // Three letters, CR and LF counted separately, and three Cyrillic letters, so an offset
        // here is the same as a byte position.
        QCOMPARE(text->characterCount(), 8);
        QCOMPARE(text->text(0, 8), QString::fromUtf16(u"one\r\n\u0434\u0432\u0430"));
        int start = 0, end = 0;
        QCOMPARE(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf16(u"\u0434\u0432\u0430"));
        // The second line starts at 5, after "one" and its two-byte break. The line before it is
        // returned with the break included.
        QCOMPARE(start, 5);
        QCOMPARE(text->textBeforeOffset(6, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("one\r\n"));
        // Selects from 1 up to but not including 3, which is "ne".
        text->setSelection(0, 1, 3);
        QCOMPARE(pane_->text().selectedText(), AnsiText("ne"));
        QCOMPARE(text->selectionCount(), 1);
        text->setCursorPosition(5);
        QCOMPARE(text->cursorPosition(), 5);
        QAccessibleEditableTextInterface* editable = pane->editableTextInterface();
        QVERIFY(editable != nullptr);
        editable->replaceText(0, 3, QStringLiteral("two"));
        QCOMPARE(pane_->bytes(), AnsiText("two\r\n\xE4\xE2\xE0"));
    }

    void controlBytesShowAsMarksOnATintedCell() {
        // The literal is split because "b" is a hexadecimal digit and would be read as part of the
        // escape before it.
        pane_->setBytes("a\x01\x1B\x7F\x98"
                        "b");
        // The cells are looked up in this picture by viewport coordinates, which match its pixels
        // at a device pixel ratio of 1.
        const QImage drawn = pane_->viewport()->grab().toImage();
        const QRect mark = pane_->characterRect(1).translated(-pane_->viewport()->pos());
        // The middle of a mark's cell is tinted, the middle of a letter's is not.
        const auto tinted = [&drawn](QRect cell) {
            // A column may be a fraction of a pixel wide: the edges can belong to a neighbour.
            cell.adjust(1, 0, -1, 0);
            int count = 0;
            // QRect's bottom and right are the last row and column inside it, so both loops
            // include them.
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    count += drawn.pixelColor(x, y) == QColor(0xFF, 0xDD, 0xA8) ? 1 : 0;
            return count;
        };
        // Positions 1 to 4 are the control bytes. More tinted pixels than one row of the cell are
        // asked for, as the mark's own strokes cover some; the letters at 0 and 5 must have none.
        for (std::size_t pos = 1; pos <= 4; ++pos)
            QVERIFY2(tinted(pane_->characterRect(pos).translated(-pane_->viewport()->pos())) >
                         mark.width(),
                     QByteArray::number(static_cast<int>(pos)).constData());
        QCOMPARE(tinted(pane_->characterRect(0).translated(-pane_->viewport()->pos())), 0);
        QCOMPARE(tinted(pane_->characterRect(5).translated(-pane_->viewport()->pos())), 0);
    }

    void anInputMethodReplacesTextAroundTheCaret_data() {
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("caretAfter");
        // The caret's line is "two three"; positions count from the text's start.
        QTest::newRow("the word before the caret")
            << 14 << "3" << -5 << 5 << QByteArray("one\r\ntwo 3") << 10;
        // The range starts at 14 - 9 = 5 and covers "two". The caret stood behind it, so it moves
        // with the text: 14 - 3 + 1 = 12.
        QTest::newRow("a range ending before the caret")
            << 14 << "2" << -9 << 3 << QByteArray("one\r\n2 three") << 12;
        // The range starts at the caret, which ends up behind the new text: 5 + 3 = 8.
        QTest::newRow("a range after the caret")
            << 5 << "TWO" << 0 << 3 << QByteArray("one\r\nTWO three") << 8;
        // A length of 0 replaces nothing. The "+" goes in at 5 + 4 = 9, behind the caret's place,
        // so the caret stays at 5.
        QTest::newRow("text after the caret, which stays")
            << 5 << "+" << 4 << 0 << QByteArray("one\r\ntwo +three") << 5;
        // Positions 7 to 10, "o th", go, and "tw" meets "ree". The caret was inside the range and
        // lands at its start, 7.
        QTest::newRow("deleted around the caret")
            << 9 << "" << -2 << 4 << QByteArray("one\r\ntwree") << 7;
        // The range would start at 3, in the line before. It starts at the line's own start, 5,
        // instead and keeps its length of 3, so "two" is replaced and the break stays.
        QTest::newRow("kept within the caret's line")
            << 6 << "T" << -3 << 3 << QByteArray("one\r\nT three") << 6;
    }
    // The input method sees only the caret's line, so its cursor position is the caret less 5,
    // where that line starts. The start of a replacement counts from the caret.
    void anInputMethodReplacesTextAroundTheCaret() {
        QFETCH(int, caret);
        QFETCH(QString, commit);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QByteArray, after);
        QFETCH(int, caretAfter);
        pane_->setBytes("one\r\ntwo three");
        pane_->setCaret(static_cast<std::size_t>(caret));
        QCOMPARE(pane_->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QStringLiteral("two three"));
        QCOMPARE(pane_->inputMethodQuery(Qt::ImCursorPosition).toInt(), caret - 5);
        // Made after the text is set, so only the replacement is counted.
        QSignalSpy edits(pane_, &TextPane::edited);
        QInputMethodEvent replacing;
        replacing.setCommitString(commit, start, length);
        QApplication::sendEvent(pane_, &replacing);
        QCOMPARE(QByteArray::fromStdString(pane_->bytes()), after);
        QCOMPARE(pane_->text().caret(), static_cast<std::size_t>(caretAfter));
        // Removing the old text and inserting the new must count as one change, or a single undo
        // would bring back only half of it.
        QCOMPARE(edits.count(), 1);
        // One edit, taken back whole.
        QTest::keyClick(pane_, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane_->bytes(), AnsiText("one\r\ntwo three"));
    }

    void anInputMethodSelects() {
        pane_->setBytes("one\r\ntwo three");
        pane_->setCaret(6);
        const QList<QInputMethodEvent::Attribute> selection = {
            {QInputMethodEvent::Selection, 4, 5, QVariant()}};
        QInputMethodEvent selecting(QString(), selection);
        QApplication::sendEvent(pane_, &selecting);
        // The attribute counts from the start of the caret's line: 5 + 4 = 9, and five characters
        // on is 14, where the caret goes.
        QCOMPARE(pane_->text().selectedText(), AnsiText("three"));
        QCOMPARE(pane_->text().caret(), std::size_t{14});
    }

    void aCompositionIsLaidOutInlineAtTheCaret() {
        pane_->setBytes("abcdef");
        pane_->setCaret(3);
        // PaneLayout gives rectangles in the viewport's coordinates and the pane answers in its
        // own, so this offset is added to the one or taken from the other.
        const QPoint inPane = pane_->viewport()->pos();
        // Kept from before the composition, which is later drawn in the place where "d" stood.
        const QRect d = pane_->characterRect(3);
        QTextCharFormat marked;
        marked.setBackground(QColor(255, 0, 0));
        // The format covers both composed characters, and the cursor stands after the first of
        // them.
        const QList<QInputMethodEvent::Attribute> look = {
            {QInputMethodEvent::TextFormat, 0, 2, marked},
            {QInputMethodEvent::Cursor, 1, 1, QVariant()}};
        QSignalSpy edits(pane_, &TextPane::edited);
        QInputMethodEvent composing(QStringLiteral("XY"), look);
        QApplication::sendEvent(pane_, &composing);
        QCOMPARE(pane_->bytes(), AnsiText("abcdef"));
        QCOMPARE(edits.count(), 0);
        // The rest of the line moves two columns along; the caret stands in the composition.
        const PaneLayout layout = pane_->layout();
        // The bytes are unchanged, but "d" is now drawn at column 3 + 2 = 5, while "c", before the
        // caret, stays at column 2. The caret is one into the composition, at 3 + 1 = 4.
        QCOMPARE(pane_->characterRect(3), layout.cellRect(0, 5).translated(inPane));
        QCOMPARE(pane_->characterRect(2), layout.cellRect(0, 2).translated(inPane));
        QCOMPARE(pane_->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 layout.caretRect(0, 4).translated(inPane));
        const QRect e = pane_->characterRect(4);
        // "e" is drawn two columns further right, yet a point on it must still give byte 4: the
        // composed characters have no positions of their own.
        QCOMPARE(pane_->positionAtPoint(QPoint(e.left() + e.width() / 4, e.center().y())),
                 std::size_t{4});
        // Drawn in the input method's colours where the text was.
        const QImage drawn = pane_->viewport()->grab().toImage();
        const QRect there = d.translated(-inPane);
        // A pixel just inside the cell's corner shows the background and not a stroke of the
        // glyph.
        QCOMPARE(drawn.pixelColor(there.left() + 1, there.top() + 1), QColor(255, 0, 0));
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("XY"));
        QApplication::sendEvent(pane_, &committed);
        QCOMPARE(pane_->bytes(), AnsiText("abcXYdef"));
        // After the commit "d" really is byte 5, so it stays at the column where the composition
        // had pushed it.
        QCOMPARE(pane_->characterRect(5), layout.cellRect(0, 5).translated(inPane));
    }

    void assistiveToolsHearTheNamesTheWindowGives() {
        pane_->setAccessibleName(QStringLiteral("Исходный текст"));
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(pane_);
        QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Исходный текст"));
    }

    // The spy counts from before the typing, so the total covers the typed letters, both ways of
    // setting a text and the undo between them.
    void textTheProgramSetsIsNoEditAndCannotBeUndone() {
        QSignalSpy edits(pane_, &TextPane::edited);
        typeText(pane_, QStringLiteral("typed"));
        pane_->setBytes("set");
        // The undo comes after the program's text and must find nothing: neither "typed" nor a
        // part of it may return.
        QTest::keyClick(pane_, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane_->bytes(), AnsiText("set"));
        pane_->showBytes("shown");
        QCOMPARE(pane_->bytes(), AnsiText("shown"));
        // One for each letter of "typed"; setting, showing and the undo without effect add none.
        QCOMPARE(edits.count(), 5);
    }
};

QTEST_MAIN(TextPaneTest)
#include "text_pane_test.moc"
