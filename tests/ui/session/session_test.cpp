// The session against a plain model of the table and the texts: random edits of
// the input, cell edits, widths, sets, tools and refreshes, each followed by the
// output a whole decoding would make.

#include "support/line_starts_of.hpp"
#include "typing.hpp"

#include "ui/session/busy_cursor.hpp"
#include "ui/session/session.hpp"
#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/text_pane.hpp"

#include "core/decode/decode.hpp"
#include "core/tools/tools.hpp"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace vexlora;
using namespace vexlora::ui;

namespace {

// What the output is to show: the input decoded through the table, cut at the width.
[[nodiscard]] AnsiText modelOutput(const SubstitutionTable& table, const AnsiText& input,
                                   int width) {
    // The model decodes everything from scratch at each call and keeps no state, so it cannot
    // share a mistake in what the session remembers between edits. Width 0 means uncut and
    // bypasses wrapLines.
    const AnsiText decoded = decodeText(table, input);
    return width == 0 ? decoded : wrapLines(decoded, width);
}

} // namespace

// Drives a Session over two real panes without a window or event loop around them. Each test
// function and data row gets new panes and a new session from init, while the host widget and the
// random generator live as long as the test object.
class SessionTest : public QObject {
    Q_OBJECT

    QWidget host_;
    // Both panes are children of host_, but cleanup deletes them itself; a deleted child leaves
    // its parent's list, so host_ does not delete it again.
    TextPane* input_ = nullptr;
    TextPane* output_ = nullptr;
    std::unique_ptr<Session> session_;
    // The seed is fixed, so a full run repeats the same steps and the step number in a failure
    // message leads back to the same edit.
    QRandomGenerator random_{11};

    // Gives a number from 0 to n - 1, so n must be above 0; callers that want a position at the
    // very end of a text pass its size plus one.
    [[nodiscard]] std::size_t pick(std::size_t n) {
        return static_cast<std::size_t>(random_.bounded(static_cast<quint64>(n)));
    }
    // Bytes of every kind that matters here: line breaks, NUL, letters.
    [[nodiscard]] AnsiText bytes(std::size_t size) {
        // About one byte in five is drawn from all 256 values, the others from the eight
        // characters of the literal. Its NUL is the fifth of them, as the octal escape ends before
        // the x, and pick(8) stops short of the literal's own terminator. CR and LF come up often
        // enough to meet as pairs, or to be split by a later edit.
        AnsiText text(size, 'a');
        for (char& c : text)
            c = pick(5) == 0 ? static_cast<char>(pick(256)) : "ab\r\n\0xy\xE0"[pick(8)];
        return text;
    }
    // Returns a bool instead of comparing with QCOMPARE, so that the caller can name the step that
    // failed.
    [[nodiscard]] bool outputIsTheModels(const SubstitutionTable& table, int width) {
        const AnsiText expected = modelOutput(table, input_->bytes(), width);
        if (output_->bytes() != expected)
            return false;
        // Its lines are those a fresh index of the same bytes finds.
        PaneText fresh;
        // Equal bytes do not prove equal lines: an index patched after a partial edit could be
        // stale although the text is right. A new PaneText builds its index from the whole text
        // and serves as the measure.
        fresh.setText(expected);
        return vexlora::test::lineStartsOf(output_->text()) == vexlora::test::lineStartsOf(fresh);
    }

  private slots:
    void init() {
        // The panes come before the session, which is built on references to them.
        input_ = new TextPane(&host_);
        output_ = new TextPane(&host_);
        session_ = std::make_unique<Session>(*input_, *output_);
        // The window's wiring: the input's edits reach the session with what they changed.
        connect(input_, &TextPane::edited, this, [this](const PaneText::Change& change) {
            // The session learns where the edit was, how much went and came, and the input's
            // revision on both sides of it. A failed QVERIFY here leaves only this lambda, but it
            // still marks the test as failed.
            QVERIFY(session_->inputEdited({change.pos, change.removed, change.inserted,
                                           change.revisionBefore, change.revisionAfter}));
        });
    }
    void cleanup() {
        // The session goes first, as it refers to both panes.
        session_.reset();
        delete input_;
        delete output_;
    }

    void followsEveryChangeAsAWholeDecodingWould() {
        // The model starts as the session must: each byte standing for itself, and no cutting.
        // From here on every change is made to both sides.
        SubstitutionTable table = identityTable();
        int width = 0;
        for (int step = 0; step < 1500; ++step) {
            // The ranges weigh the steps: 45 in 100 edit the input, 15 a cell, 10 the width, 5
            // choose a set, 5 show a tool's text, 4 type into the output, 4 load a text and 12
            // refresh with nothing changed.
            const std::size_t roll = pick(100);
            QString what;
            if (roll < 45) {
                what = QStringLiteral("edit");
                input_->setCaret(pick(input_->text().size() + 1), pick(4) == 0);
                // Values 0 to 2 delete the selection, press Backspace or undo; 3 to 5 insert. An
                // insertion is 1 to 3 bytes long, or 1 to 300 when the value is 5, so that short
                // edits and long ones both occur.
                const std::size_t how = pick(6);
                if (how == 0)
                    input_->deleteSelection();
                else if (how == 1)
                    QTest::keyClick(input_, Qt::Key_Backspace);
                else if (how == 2)
                    input_->undo();
                else
                    input_->insertText(toPaneClipboardText(bytes(1 + pick(how == 5 ? 300 : 3))));
            } else if (roll < 60) {
                what = QStringLiteral("cell");
                const int code = static_cast<int>(pick(256));
                // An entry has 0 to 3 bytes; an empty one makes its byte vanish from the output.
                const AnsiText entry = bytes(pick(4));
                QVERIFY(session_->cellEdited(code, entry));
                // The cell of code 0 keeps what was entered, but its entry stays as it was, so
                // such an edit must leave the decoding alone.
                table.cells[static_cast<std::size_t>(code)] = entry;
                if (code > 0)
                    table.entries[static_cast<std::size_t>(code)] = entry;
            } else if (roll < 70) {
                what = QStringLiteral("width");
                // A third of the widths are 0. The others are split evenly between 1 to 4, where
                // nearly every edit moves line cuts, and 1 to 80.
                width = pick(3) == 0 ? 0 : static_cast<int>(1 + pick(pick(2) == 0 ? 4 : 80));
                QVERIFY(session_->widthChanged(width));
            } else if (roll < 75) {
                what = QStringLiteral("set");
                const auto kind = static_cast<PresetKind>(pick(3));
                QVERIFY(
                    session_->changeTable([kind](SubstitutionTable& t) { applyPreset(t, kind); }));
                // The same function fills both tables, so this step checks that the session
                // follows a change of the whole table, not what the sets contain.
                applyPreset(table, kind);
            } else if (roll < 80) {
                what = QStringLiteral("capitalised, then refreshed");
                const AnsiText capitalised = capitaliseWords(input_->bytes());
                // The output now holds a text that is no decoding of the input. Input, table and
                // width are unchanged, so refresh has to notice that the output itself is out of
                // date.
                session_->showInOutput(capitalised);
                QCOMPARE(output_->bytes(), capitalised);
                QVERIFY(session_->refresh());
            } else if (roll < 84) {
                what = QStringLiteral("typed into the output, then refreshed");
                // Only the input's edits are connected to the session, so nothing tells it of this
                // one; refresh must find it out by itself.
                output_->setCaret(pick(output_->text().size() + 1));
                output_->insertText(QStringLiteral("by hand"));
                QVERIFY(session_->refresh());
            } else if (roll < 88) {
                what = QStringLiteral("loaded");
                // One load in six has 150000 bytes, the others 0 to 399, so an empty input occurs
                // as well.
                QVERIFY(session_->replaceInput(bytes(pick(6) == 0 ? 150000 : pick(400))));
            } else {
                what = QStringLiteral("refresh with nothing changed");
                // Everything is selected first; otherwise the check that nothing stays selected
                // could pass without refresh having done anything.
                output_->select(0, output_->text().size());
                const std::uint64_t revision = output_->text().revision();
                QVERIFY(session_->refresh());
                // Nothing was decoded or rewritten, and nothing stays selected.
                QCOMPARE(output_->text().revision(), revision);
                QVERIFY(!output_->text().hasSelection());
            }
            // The check follows every step, so a fault shows at the step that caused it and not
            // many edits later.
            QVERIFY2(outputIsTheModels(table, width),
                     qPrintable(QStringLiteral("step %1: %2").arg(step).arg(what)));
            QVERIFY(session_->outputIsCurrent());
            QVERIFY(session_->table().entries == table.entries);
            QVERIFY(session_->table().cells == table.cells);
            QCOMPARE(session_->width(), width);
            // A cut output knows its lines without an entry each.
            QCOMPARE(output_->text().wrapWidth(), static_cast<std::size_t>(width));
        }
    }

    void aRefreshAfterTheInputWasSetBehindItsBackDecodesAgain() {
        QVERIFY(session_->widthChanged(3));
        // The session has seen the width but not this text. Refresh may not rely on reported edits
        // alone: at width 3 the seven bytes must come out as "abc", "def" and "g".
        input_->setBytes("abcdefg");
        QVERIFY(session_->refresh());
        QCOMPARE(output_->bytes(), AnsiText("abc\r\ndef\r\ng\r\n"));
    }

    void theBusyCursorShowsWhileLongWorkRuns() {
        {
            // The limit is inclusive: one below kLongWork shows nothing, kLongWork itself does.
            BusyCursor quick(kLongWork - 1);
            QVERIFY(!quick.shown());
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
            const BusyCursor outer(kLongWork);
            QVERIFY(outer.shown());
            // A cursor that began as quick can grow into a long one, here while another is already
            // shown.
            quick.cover(kLongWork);
            QVERIFY(quick.shown());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Qt stacks override cursors, so this fails if either object leaves one behind when the
        // scope ends.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Seen from within the work: the output's scroll bar learns its lines.
        std::vector<bool> busy;
        connect(output_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [&busy] { busy.push_back(QGuiApplication::overrideCursor() != nullptr); });
        AnsiText lines;
        while (lines.size() < kLongWork)
            lines += "line\r\n";
        QVERIFY(session_->replaceInput(lines));
        QVERIFY(session_->replaceInput("short\r\ntext"));
        // One change of range for each load: busy for the long text, not busy for the short one,
        // although that one replaces a long output.
        QCOMPARE(busy, (std::vector<bool>{true, false}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The work is as long as the output it writes, which a long entry makes of a few bytes.
    void aShortInputWhoseOutputIsLongShowsTheBusyCursor_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("a cell edit") << "cell";
        QTest::newRow("a load") << "load";
        QTest::newRow("a paste into the input") << "paste";
        QTest::newRow("a narrower width") << "width";
    }
    void aShortInputWhoseOutputIsLongShowsTheBusyCursor() {
        QFETCH(QString, work);
        // Sixteen bytes, each decoded to an entry of at least a sixteenth of kLongWork, make an
        // output that reaches the limit while the input stays tiny.
        constexpr std::size_t kShort = 16;
        AnsiText lines;
        while (lines.size() * kShort < kLongWork)
            lines += AnsiText(1022, 'x') + "\r\n";
        // For these two the long entry is set while the input is still empty, so that the load or
        // the paste is what makes the output long.
        if (work == "load" || work == "paste")
            QVERIFY(session_->cellEdited('a', lines));
        // The width case starts with half of kLongWork. At width 1 each byte becomes three, itself
        // with CR and LF, so the output grows to one and a half times the limit.
        if (work != "load")
            QVERIFY(session_->replaceInput(work == "width" ? AnsiText(kLongWork / 2, 'a')
                                                           : AnsiText(kShort, 'a')));
        // Seen from within the work: the output's scroll bar learns its lines.
        std::vector<bool> busy;
        // Connected after the preparations, whose own changes of range would otherwise be recorded
        // too.
        connect(output_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [&busy] { busy.push_back(QGuiApplication::overrideCursor() != nullptr); });
        if (work == "cell") {
            QVERIFY(session_->cellEdited('a', lines));
        } else if (work == "load") {
            QVERIFY(session_->replaceInput(AnsiText(kShort, 'a')));
        } else if (work == "paste") {
            input_->setCaret(kShort);
            input_->insertText(QString(kShort, u'a'));
        } else {
            QVERIFY(session_->widthChanged(1));
        }
        QVERIFY(output_->text().size() >= kLongWork);
        // all_of is true for an empty list, so the list must first be shown to hold something.
        QVERIFY(!busy.empty());
        QVERIFY(std::ranges::all_of(busy, [](bool shown) { return shown; }));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // A keystroke in a long wrapped text moves its tail, which is quick: no busy cursor
    // flickers with each key.
    void aKeystrokeInALongWrappedTextShowsNoBusyCursor() {
        QVERIFY(session_->replaceInput(AnsiText(kLongWork, 'a')));
        QVERIFY(session_->widthChanged(80));
        std::vector<bool> busy;
        connect(output_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [&busy] { busy.push_back(QGuiApplication::overrideCursor() != nullptr); });
        input_->setCaret(0);
        // Eighty bytes fill exactly one line, so the lines behind it keep their cuts and only move
        // on by 82 bytes, the line and its break.
        input_->insertText(QString(80, u'b'));
        QCOMPARE(output_->bytes().substr(0, 84), AnsiText(80, 'b') + "\r\naa");
        // The output is longer than kLongWork as a whole, yet the cursor must stay away: what
        // counts is the work done, not the size of the text.
        QCOMPARE(busy, std::vector<bool>{false});
    }

    void aTextTheTableLeavesAsItIsHasTheInputsLines() {
        const AnsiText text = "one\r\ntwo\nthree\rfour\r\n";
        QVERIFY(session_->replaceInput(text));
        QCOMPARE(output_->bytes(), text);
        QCOMPARE(vexlora::test::lineStartsOf(output_->text()),
                 vexlora::test::lineStartsOf(input_->text()));
        // Position 5 is the start of "two", as CR and LF count as two positions. A break put in
        // there moves every later line start, and the output's lines must follow.
        input_->setCaret(5);
        input_->insertText(QStringLiteral("\n"));
        QVERIFY(outputIsTheModels(session_->table(), 0));
    }

    void aCellOfAByteTheInputLacksChangesNothingInTheOutput() {
        QVERIFY(session_->replaceInput("aaa"));
        const std::uint64_t revision = output_->text().revision();
        QVERIFY(session_->cellEdited('z', "long entry"));
        // The same revision means that the output was not even rewritten with equal bytes.
        QCOMPARE(output_->text().revision(), revision);
        // An edit of a byte that the input does have shows that the session still reacts.
        QVERIFY(session_->cellEdited('a', "b"));
        QCOMPARE(output_->bytes(), AnsiText("bbb"));
    }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
