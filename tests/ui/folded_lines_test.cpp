// Lines longer than the fold width are shown as several blocks joined by soft
// breaks: the pane must still read, copy, edit and replace the real bytes.

#include "program_fixture.hpp"

#include "ui/line_folding.hpp"
#include "ui/text_pane.hpp"

#include "core/decode.hpp"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// The fold width as a size, for arithmetic on byte offsets.
constexpr std::size_t F = static_cast<std::size_t>(kFoldWidth);

// Letters whose neighbours always differ, so a byte off by one shows.
[[nodiscard]] AnsiText letters(std::size_t count, char first = 'a') {
    AnsiText text(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char>(first + i % 26);
    return text;
}

[[nodiscard]] AnsiText randomBytes(QRandomGenerator& random, std::size_t count) {
    AnsiText text(count, ' ');
    for (char& c : text) {
        // Mostly letters, with CR, LF and other control bytes mixed in.
        const int pick = random.bounded(40);
        // Of 40 picks, one each gives CR, LF and \x01, five give a byte from 0xC0 to 0xFF and the
        // other 32 a small letter. The upper bound of bounded() is exclusive, hence 0x100 and 'z'
        // + 1.
        c = pick == 0   ? '\r'
            : pick == 1 ? '\n'
            : pick == 2 ? '\x01'
            : pick < 8  ? static_cast<char>(random.bounded(0xC0, 0x100))
                        : static_cast<char>(random.bounded('a', 'z' + 1));
    }
    return text;
}

// `from` and `to` are document positions, not byte offsets: any block break, soft or real, takes
// one position. The selection and the clipboard stay changed afterwards.
[[nodiscard]] QString clipboardOf(TextPane* pane, int from, int to) {
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    pane->copy();
    return QApplication::clipboard()->text();
}

void placeCaret(TextPane* pane, int position) {
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(position);
    pane->setTextCursor(cursor);
}

} // namespace

// The panes are made once and belong to host_. A test that uses pane_ first sets bytes of its own,
// so the tests do not depend on their order.
class FoldedLinesTest : public QObject {
    Q_OBJECT

    QWidget host_;
    TextPane* pane_ = nullptr;
    TextPane* fresh_ = nullptr;

    // What the program set is what the document holds, and no block it made is
    // longer than the fold width.
    void verifyHolds(TextPane* pane, const AnsiText& bytes) {
        // A failed comparison returns from this helper only; the calling test is marked as failed
        // but runs on.
        QCOMPARE(pane->documentBytes(), bytes);
        QCOMPARE(pane->bytes(), bytes);
        // QTextBlock::length() counts the block's separator too, hence the 1 taken off.
        for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.length() - 1 <= kFoldWidth, qPrintable(QString::number(block.length())));
    }

  private slots:
    void initTestCase() {
        pane_ = new TextPane(&host_);
        fresh_ = new TextPane(&host_);
        // The host is shown because some of the tests give a pane the focus and send it keys.
        host_.show();
    }

    void foldedLinesRoundTrip_data() {
        QTest::addColumn<AnsiText>("bytes");
        QTest::addColumn<int>("blocks");
        QTest::newRow("F-1") << letters(F - 1) << 1;
        // Exactly F bytes still fit in one block; the next byte starts a second.
        QTest::newRow("F") << letters(F) << 1;
        QTest::newRow("F+1") << letters(F + 1) << 2;
        QTest::newRow("2F") << letters(2 * F) << 2;
        QTest::newRow("2F+1") << letters(2 * F + 1) << 3;
        // An empty line, three pieces of the long line and an empty last line make five blocks.
        QTest::newRow("CR LF around") << "\r\n" + letters(2 * F + 1) + "\r\n" << 5;
        QTest::newRow("CR LF right after F") << letters(F) + "\r\n" + letters(F + 1) << 3;
        // Only CR LF breaks a line here. A lone LF or CR is a byte like others and counts towards
        // the width: F - 1 + 1 + 5 bytes need two blocks.
        QTest::newRow("lone LF at F") << letters(F - 1) + "\n" + letters(5) << 2;
        QTest::newRow("lone CR at F+1") << letters(F) + "\r" + letters(5) << 2;
        QTest::newRow("lone CR LF across the fold") << letters(F - 1) + "\n\r" + letters(5) << 2;
        // \x01 is the last byte of the first piece and \x7F the first of the second; CR ends the
        // second piece and \x1F stands alone in the third.
        QTest::newRow("pictures at both fold edges")
            << letters(F - 1) + "\x01\x7F" + letters(F - 2) + "\r\x1F" << 3;
    }
    void foldedLinesRoundTrip() {
        QFETCH(AnsiText, bytes);
        QFETCH(int, blocks);
        pane_->setBytes(bytes);
        verifyHolds(pane_, bytes);
        QCOMPARE(pane_->blockCount(), blocks);
        // The same through the region replacement, from a text with other folds.
        pane_->setBytes("x" + letters(3 * F, 'b'));
        pane_->showBytes(bytes);
        verifyHolds(pane_, bytes);
    }

    void regionReplacementOnAFoldedLine_data() {
        const AnsiText line = "head\r\n" + letters(3 * F + 100) + "\r\ntail";
        // The length of "head\r\n", so that lineStart + F is the first byte after the first fold.
        const std::size_t lineStart = 6;
        auto changed = [&](std::size_t at, std::size_t removed, const AnsiText& inserted) {
            AnsiText now = line;
            now.replace(at, removed, inserted);
            return now;
        };
        QTest::addColumn<AnsiText>("old");
        QTest::addColumn<AnsiText>("now");
        QTest::newRow("byte before the line") << line << changed(1, 1, "E");
        QTest::newRow("byte inside the first piece") << line << changed(lineStart + 10, 1, "#");
        QTest::newRow("last byte before a fold") << line << changed(lineStart + F - 1, 1, "#");
        QTest::newRow("first byte after a fold") << line << changed(lineStart + F, 1, "#");
        // Three more bytes push all the later folds of the line onto other bytes.
        QTest::newRow("insert at a fold") << line << changed(lineStart + F, 0, "123");
        QTest::newRow("delete across a fold") << line << changed(lineStart + F - 5, 10, "");
        QTest::newRow("line break into a piece") << line << changed(lineStart + F + 7, 0, "\r\n");
        // A lone CR is no line break, so the line stays one and is only folded anew.
        QTest::newRow("lone CR at a fold") << line << changed(lineStart + 2 * F, 0, "\r");
        QTest::newRow("byte after the line") << line << changed(line.size() - 1, 1, "L");
        // Removes the CR LF after the long line, so "tail" becomes part of its last piece.
        QTest::newRow("joining a folded line to the next")
            << line << changed(lineStart + 3 * F + 100, 2, "");
        // The changed line goes from one block to two.
        QTest::newRow("a short line grows past F")
            << AnsiText("ab\r\n") + letters(F - 2) + "\r\ncd"
            << AnsiText("ab\r\n") + letters(F + 30) + "\r\ncd";
    }
    void regionReplacementOnAFoldedLine() {
        QFETCH(AnsiText, old);
        QFETCH(AnsiText, now);
        pane_->setBytes(old);
        pane_->showBytes(now);
        verifyHolds(pane_, now);
    }

    void randomCutsMatchAFreshSetBytes() {
        // Unshown panes: laying out what the fuzz puts in them would only cost time.
        QWidget unshown;
        auto* pane = new TextPane(&unshown);
        auto* fresh = new TextPane(&unshown);
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(4096);
        AnsiText shown = randomBytes(random, 3 * F);
        pane->setBytes(shown);
        for (int round = 0; round < 300; ++round) {
            AnsiText now = shown;
            // bounded() needs a positive limit, which holds because no round leaves the text
            // shorter than F. `removed` may reach past the end; replace() then stops there.
            const auto at = static_cast<std::size_t>(random.bounded(static_cast<int>(now.size())));
            const auto removed = static_cast<std::size_t>(random.bounded(static_cast<int>(2 * F)));
            now.replace(at, removed,
                        randomBytes(random, static_cast<std::size_t>(random.bounded(int(2 * F)))));
            // Cuts can shrink the text, so it is topped up to keep material for folds in the next
            // round.
            if (now.size() < F)
                now += randomBytes(random, 2 * F);
            // `pane` carries the folds of all earlier rounds along, while `fresh` is set whole;
            // any difference comes from replacing a region.
            pane->showBytes(now);
            fresh->setBytes(now);
            QCOMPARE(pane->documentBytes(), fresh->documentBytes());
            QCOMPARE(pane->documentBytes(), now);
            pane->selectAll();
            fresh->selectAll();
            pane->copy();
            // Read before the other pane copies, which overwrites the shared clipboard.
            const QString copied = QApplication::clipboard()->text();
            fresh->copy();
            QCOMPARE(copied, QApplication::clipboard()->text());
            shown = std::move(now);
        }
    }

    void caretByteAcrossASoftBreak_data() {
        const int f = static_cast<int>(F);
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("byteIndex");
        QTest::newRow("last in the first piece") << f - 1 << f - 1;
        // The soft break takes a document position but no byte, so positions F and F + 1 both
        // stand before byte F.
        QTest::newRow("end of the first piece") << f << f;
        QTest::newRow("start of the second piece") << f + 1 << f;
        QTest::newRow("inside the second piece") << f + 2 << f + 1;
        // One soft break lies before this position, so byte 2F, the CR, is at 2F + 1.
        QTest::newRow("end of the second piece, before CR LF") << 2 * f + 1 << 2 * f;
        // 2F letters, the soft break, CR LF as one position and "zz" make 2F + 4; no byte follows.
        QTest::newRow("at the end") << 2 * f + 4 << -1;
    }
    void caretByteAcrossASoftBreak() {
        QFETCH(int, position);
        QFETCH(int, byteIndex);
        const AnsiText bytes = letters(2 * F) + "\r\nzz";
        pane_->setBytes(bytes);
        placeCaret(pane_, position);
        if (byteIndex < 0)
            QCOMPARE(pane_->byteAtCaret(), std::nullopt);
        else
            QCOMPARE(pane_->byteAtCaret(),
                     std::optional<unsigned char>(bytes[static_cast<std::size_t>(byteIndex)]));
    }

    void copyAcrossASoftBreakGivesTheRealText() {
        const int f = static_cast<int>(F);
        const AnsiText bytes = letters(F - 1) + "\x01" + letters(F) + "\r\n" + letters(F + 1);
        pane_->setBytes(bytes);
        // Five positions hold four bytes, because the soft break at F adds nothing. The control
        // byte must come back as itself, not as the picture shown for it.
        QCOMPARE(clipboardOf(pane_, f - 2, f + 3),
                 QString::fromLatin1(bytes.substr(F - 2, 4).c_str()));
        // Across a soft break, a real one and the next soft break.
        const QString across = clipboardOf(pane_, f + 1, 3 * f + 3);
        // The real break is copied as one "\n"; the soft break at the end of the selection leaves
        // no trace.
        QCOMPARE(across, QString::fromLatin1(letters(F).c_str()) + "\n" +
                             QString::fromLatin1(letters(F).c_str()));
        pane_->selectAll();
        pane_->copy();
        // One less than the bytes, since CR LF counts as a single character.
        QCOMPARE(QApplication::clipboard()->text().size(), qsizetype(bytes.size() - 1));
    }

    // Typing and pasting inside a piece after a soft break, and undoing it.
    void lineBreaksTypedOrPastedInAPieceAreReal_data() {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("Enter") << false;
        QTest::newRow("paste") << true;
    }
    void lineBreaksTypedOrPastedInAPieceAreReal() {
        QFETCH(bool, pasted);
        const AnsiText bytes = letters(2 * F + 10);
        pane_->setBytes(bytes);
        pane_->setFocus();
        // F + 1 is where the second piece starts, so this is five letters into it, at byte F + 5.
        const int inSecondPiece = static_cast<int>(F) + 1 + 5;
        placeCaret(pane_, inSecondPiece);
        if (pasted) {
            QApplication::clipboard()->setText("X\nY");
            pane_->paste();
        } else {
            QTest::keyClick(pane_, Qt::Key_Return);
        }
        // The pasted "\n" must arrive as CR LF, just as Enter types it.
        const AnsiText broken =
            bytes.substr(0, F + 5) + (pasted ? "X\r\nY" : "\r\n") + bytes.substr(F + 5);
        QCOMPARE(pane_->bytes(), broken);
        // Typing goes on in the new real line.
        typeText(pane_, "q");
        // Past the inserted bytes: X, CR, LF and Y are four, CR and LF alone two.
        const std::size_t typedAt = F + 5 + (pasted ? 4 : 2);
        QCOMPARE(pane_->bytes(), AnsiText(broken).insert(typedAt, "q"));
        // Undo and redo bring the soft and the real breaks back as they were.
        while (pane_->document()->isUndoAvailable())
            pane_->undo();
        QCOMPARE(pane_->bytes(), bytes);
        QCOMPARE(pane_->blockCount(), 3);
        while (pane_->document()->isRedoAvailable())
            pane_->redo();
        QCOMPARE(pane_->bytes(), AnsiText(broken).insert(typedAt, "q"));
    }

    void backspaceAndDeleteAtASoftBreakTakeARealByte() {
        const AnsiText bytes = letters(2 * F + 10);
        const int f = static_cast<int>(F);
        pane_->setBytes(bytes);
        pane_->setFocus();
        // The start of the second piece. Backspace here must take byte F - 1, not just join two
        // blocks that would be folded again.
        placeCaret(pane_, f + 1);
        QTest::keyClick(pane_, Qt::Key_Backspace);
        AnsiText expected = AnsiText(bytes).erase(F - 1, 1);
        QCOMPARE(pane_->bytes(), expected);
        // 2F + 9 bytes still need three blocks, now folded one byte further on.
        QCOMPARE(pane_->blockCount(), 3);
        // The caret stays where the byte was: the next Delete takes the byte after it.
        QTest::keyClick(pane_, Qt::Key_Delete);
        expected.erase(F - 1, 1);
        QCOMPARE(pane_->bytes(), expected);
        typeText(pane_, "#");
        // The typed byte shows where the caret is after both deletions: still at F - 1.
        QCOMPARE(pane_->bytes(), AnsiText(expected).insert(F - 1, "#"));
        while (pane_->document()->isUndoAvailable())
            pane_->undo();
        QCOMPARE(pane_->bytes(), bytes);
        QCOMPARE(pane_->blockCount(), 3);
    }

    void refreshKeepsTheFirstVisibleLineOnFoldedOutput() {
        ProgramFixture f;
        const AnsiText input = letters(60 * F);
        f.window.setInputText(input);
        f.command(CommandId::IdentitySet);
        auto* output = f.window.findChild<TextPane*>("OutputPane");
        QCOMPARE(output->blockCount(), 60);
        output->scrollToLine(30);
        QCOMPARE(output->firstVisibleLine(), 30);
        f.command(CommandId::UpperLayout);
        QCOMPARE(output->firstVisibleLine(), 30);
        QCOMPARE(output->documentBytes(), decodeText(f.app().table, input));
        // A keystroke at the start of the input shifts every byte of the line.
        f.pane("InputPane")->setFocus();
        placeCaret(f.window.findChild<TextPane*>("InputPane"), 0);
        typeText(f.pane("InputPane"), "Z");
        // The output follows the keystroke later, so the check waits for it. All 60F + 1 bytes
        // differ in place, yet the view must not jump.
        QTRY_COMPARE(output->documentBytes(), decodeText(f.app().table, "Z" + input));
        QCOMPARE(output->firstVisibleLine(), 30);
    }
};

QTEST_MAIN(FoldedLinesTest)
#include "folded_lines_test.moc"
