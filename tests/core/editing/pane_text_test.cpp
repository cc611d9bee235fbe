/*
 * Exercises the gap buffer and the pane that edits a text through it: caret moves, typing,
 * deleting, undoing and text set by the program. Carets are byte offsets, and the small texts have
 * theirs worked out by hand. Two tests are random instead: one compares a changed text with a pane
 * filled afresh, the other runs the same steps on a pane and on a plain string model and compares
 * them after each.
 */
#include "core/editing/pane_text.hpp"

#include "support/line_starts_of.hpp"
#include "support/pane_model.hpp"
#include "support/pane_steps.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace vexlora {
namespace {

using test::PaneModel;

TEST(GapBuffer, ReadsAcrossTheGapAndTakesATextOverWithoutLosingIt) {
    GapBuffer buffer(std::string("hello world"));
    buffer.replace(5, 1, "\r\n");
    EXPECT_EQ(buffer.text(), "hello\r\nworld");
    EXPECT_EQ(std::string(buffer.front()) + std::string(buffer.back()), "hello\r\nworld");
    // The second argument is an end, not a length: 3 to 9 gives six bytes.
    EXPECT_EQ(buffer.copy(3, 9), "lo\r\nwo");
    EXPECT_EQ(buffer.find('w', 0, buffer.size()), 7u);
    // A byte that is not found comes back as the end of the searched range.
    EXPECT_EQ(buffer.find('h', 1, buffer.size()), buffer.size());
    buffer.replace(0, 0, std::string(100000, 'z'));
    EXPECT_EQ(buffer.size(), 100012u);
    EXPECT_EQ(buffer[100005], '\r');
}

// Without the room the first keystroke in a large text copies all of it to fresh memory.
TEST(GapBuffer, ATextTakenOverWithRoomGrowsItsFirstGapInPlace) {
    for (const std::size_t size : {std::size_t{10}, std::size_t{100000}, std::size_t{40} << 20}) {
        std::string text(size, 'a');
        text.reserve(size + GapBuffer::roomToGrow(size));
        // Taken after reserve, which may itself move the bytes. The 4096 bytes put in below have
        // to fit into the reserved room, or the front would lie at a new address.
        const char* memory = text.data();
        GapBuffer buffer(std::move(text));
        buffer.replace(size / 2, 0, std::string(4096, 'b'));
        EXPECT_EQ(buffer.front().data(), memory) << size;
        EXPECT_EQ(buffer.size(), size + 4096);
        EXPECT_EQ(buffer[size / 2], 'b');
        EXPECT_EQ(buffer[size + 4095], 'a');
    }
}

TEST(PaneText, ATextSetAsAChangeIsIndexedAsAFreshOneWould) {
    std::mt19937 random(11);
    const std::string alphabet = "xy\r\n\r\n";
    const auto text = [&](std::size_t size) {
        std::string bytes(size, 'x');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        return bytes;
    };
    PaneText pane;
    pane.setText(text(10000));
    for (int round = 0; round < 300; ++round) {
        std::string next = pane.text();
        const std::size_t pos = random() % (next.size() + 1);
        const std::size_t removed = std::min<std::size_t>(random() % 50, next.size() - pos);
        next.replace(pos, removed, text(random() % 50));
        // Moving the caret first puts the gap somewhere in the middle.
        pane.setCaret(random() % (pane.size() + 1), false);
        pane.type("q");
        pane.backspace();
        const std::size_t head = pane.bytes().commonPrefix(next);
        // The suffix is told the prefix's length so that no byte is claimed twice: between "aa"
        // and "aaa" the prefix takes 2 and leaves 0 for the suffix.
        const std::size_t tail = pane.bytes().commonSuffix(next, head);
        const std::string now = pane.text();
        const std::size_t shorter = std::min(next.size(), now.size());
        ASSERT_LE(head + tail, shorter);
        ASSERT_EQ(now.substr(0, head), next.substr(0, head));
        ASSERT_EQ(now.substr(now.size() - tail), next.substr(next.size() - tail));
        // Neither goes less far than it could.
        ASSERT_TRUE(head == shorter || now[head] != next[head]);
        ASSERT_TRUE(head + tail == shorter ||
                    now[now.size() - tail - 1] != next[next.size() - tail - 1]);
        const std::size_t oldSize = pane.size();
        const std::size_t newSize = next.size();
        // What comes back is the old text's memory, empty, to be made into the next text.
        ASSERT_TRUE(pane.setText(next, head, oldSize - head - tail, newSize - head - tail).empty());
        PaneText fresh;
        fresh.setText(next);
        ASSERT_EQ(pane.text(), next);
        ASSERT_EQ(test::lineStartsOf(pane), test::lineStartsOf(fresh)) << "round " << round;
    }
}

// Runs one random step on both and says which; typing and undoing come often.
std::string randomStep(std::mt19937& random, PaneText& pane, PaneModel& model) {
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string bytes(pick(6), '\0');
    for (char& c : bytes) {
        static const std::string common = "aZ \t\r\n\r\n.\xE0\xC0";
        // One byte in four is drawn from all 256 values; the rest come from the short list, where
        // CR and LF stand twice each to make breaks likely.
        c = pick(4) == 0 ? static_cast<char>(pick(256)) : common[pick(common.size())];
    }
    const std::size_t roll = pick(test::kPaneStepCount + 4);
    // The four rolls past the last step are consecutive numbers, so exactly one is a multiple of
    // 4: step 16 gains one chance and step 0 three.
    const auto which = static_cast<unsigned>(roll < test::kPaneStepCount ? roll
                                             : roll % 4 == 0             ? 16
                                                                         : 0);
    return test::applyPaneStep(which, bytes, pick(1000), pick(3) == 0, pane, model);
}

TEST(PaneText, RandomEditsAgreeWithAPlainStringModel) {
    // The text each revision stood for: a revision never comes back with other bytes.
    std::map<std::uint64_t, std::string> revisions;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        PaneText pane;
        PaneModel model;
        for (int step = 0; step < 400; ++step) {
            const std::string what = randomStep(random, pane, model);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                         what);
            ASSERT_EQ(pane.text(), model.text);
            ASSERT_EQ(pane.caret(), model.caret);
            ASSERT_EQ(pane.anchor(), model.anchor);
            ASSERT_EQ(pane.canUndo(), model.canUndo());
            ASSERT_EQ(pane.canRedo(), model.canRedo());
            ASSERT_EQ(test::lineStartsOf(pane), model.lineStarts());
            for (std::size_t line = 0; line < pane.lineCount(); ++line)
                ASSERT_EQ(pane.lineEnd(line), model.lineEnd(line));
            ASSERT_EQ(pane.columnOf(pane.caret()), model.column(model.caret));
            // try_emplace stores the text when the revision is new and otherwise hands back the
            // one stored before, so a revision reused for other bytes fails here. The map outlives
            // each pane, which extends the rule across panes.
            ASSERT_EQ(revisions.try_emplace(pane.revision(), pane.text()).first->second,
                      pane.text());
        }
    }
}

TEST(PaneText, ALineBreakPairIsOneStepForTheCaretAndForDeleting) {
    PaneText pane;
    pane.setText("ab\r\ncd");
    // The pair is bytes 2 and 3, so 4 is the place just after it, and one step left has to reach
    // 2.
    pane.setCaret(4, false);
    pane.move(CaretMove::Left, false);
    EXPECT_EQ(pane.caret(), 2u);
    pane.move(CaretMove::Right, false);
    EXPECT_EQ(pane.caret(), 4u);
    ASSERT_TRUE(pane.backspace());
    EXPECT_EQ(pane.text(), "abcd");
    pane.setText("ab\r\ncd");
    pane.setCaret(2, false);
    ASSERT_TRUE(pane.deleteForward());
    EXPECT_EQ(pane.text(), "abcd");
    // A click between the two bytes lands before the pair.
    pane.setText("ab\r\ncd");
    pane.setCaret(3, false);
    EXPECT_EQ(pane.caret(), 2u);
}

TEST(PaneText, ACrTypedBeforeAnLfJoinsItAndTheCaretGoesPastThePair) {
    PaneText pane;
    pane.setText("a\nb");
    pane.setCaret(1, false);
    // The CR goes in at 1, which would leave the caret at 2, between it and the LF, so the caret
    // goes on to 3. The two bytes make one break, and the text still has 2 lines.
    pane.type("\r");
    EXPECT_EQ(pane.text(), "a\r\nb");
    EXPECT_EQ(pane.caret(), 3u);
    EXPECT_EQ(pane.lineCount(), 2u);
}

TEST(PaneText, ARunOfTypingUndoesAsOneStepAndAMoveEndsTheRun) {
    PaneText pane;
    for (const char* key : {"h", "e", "y"})
        pane.type(key);
    // Without this move the "!" would join the run, and one undo would take away all four keys.
    pane.move(CaretMove::Left, false);
    pane.type("!");
    EXPECT_EQ(pane.text(), "he!y");
    ASSERT_TRUE(pane.undo());
    EXPECT_EQ(pane.text(), "hey");
    EXPECT_EQ(pane.caret(), 2u);
    ASSERT_TRUE(pane.undo());
    EXPECT_EQ(pane.text(), "");
    EXPECT_FALSE(pane.canUndo());
    ASSERT_TRUE(pane.redo());
    EXPECT_EQ(pane.text(), "hey");
    EXPECT_EQ(pane.caret(), 3u);
}

TEST(PaneText, TakingBackAKeystrokeLeavesTheRestOfItsRun) {
    PaneText pane;
    for (const char* key : {"a", "a", "b"})
        pane.type(key);
    ASSERT_TRUE(pane.takeBack());
    EXPECT_EQ(pane.text(), "aa");
    EXPECT_EQ(pane.caret(), 2u);
    EXPECT_FALSE(pane.takeBack());
    // The two keystrokes before it are still one step.
    pane.type("c");
    // The "c" is a step of its own and does not join the run that takeBack cut short.
    ASSERT_TRUE(pane.undo());
    EXPECT_EQ(pane.text(), "aa");
    ASSERT_TRUE(pane.undo());
    EXPECT_EQ(pane.text(), "");
    // An undo taken back is done again; a Backspace of a run goes alone.
    ASSERT_TRUE(pane.takeBack());
    EXPECT_EQ(pane.text(), "aa");
    pane.backspace();
    // The text is empty now. takeBack returns only what this second Backspace removed, and the
    // undo after it what the first did.
    pane.backspace();
    ASSERT_TRUE(pane.takeBack());
    EXPECT_EQ(pane.text(), "a");
    ASSERT_TRUE(pane.undo());
    EXPECT_EQ(pane.text(), "aa");
}

// The caret keeps its offset where the new text still has it: 6 stays 6 in eight bytes. Offset 4
// of "abc\r\n" lies inside the pair and becomes 5, and in a text of two bytes a caret at 5 is cut
// to 2.
TEST(PaneText, TextTheProgramSetsForgetsTheHistoryAndKeepsTheCaretWithinIt) {
    PaneText pane;
    pane.type("abcdef");
    pane.setText("abcdefgh");
    EXPECT_FALSE(pane.canUndo());
    EXPECT_FALSE(pane.undo());
    EXPECT_EQ(pane.caret(), 6u);
    pane.setCaret(4, false);
    pane.setText("abc\r\n");
    EXPECT_EQ(pane.caret(), 5u); // past the pair, not inside it
    pane.setText("ab");
    EXPECT_EQ(pane.caret(), 2u);
}

TEST(PaneText, WordMovesStopAtCyrillicAndLatinWordsAlike) {
    PaneText pane;
    // The first word is bytes 0 to 5, the comma 6, "world" 8 to 12, "ok" 15 and 16, the pair 17
    // and 18. A move right also passes the blanks after what it crosses; the comma is a stop of
    // its own, and so are both sides of the line break.
    pane.setText("\xCF\xF0\xE8\xE2\xE5\xF2, world  ok\r\nnext");
    std::vector<std::size_t> stops;
    for (int i = 0; i < 6; ++i) {
        pane.move(CaretMove::WordRight, false);
        stops.push_back(pane.caret());
    }
    EXPECT_EQ(stops, (std::vector<std::size_t>{6, 8, 15, 17, 19, 23}));
    pane.move(CaretMove::WordLeft, false);
    EXPECT_EQ(pane.caret(), 19u);
    pane.move(CaretMove::WordLeft, false);
    EXPECT_EQ(pane.caret(), 17u);
    pane.selectWordAt(10);
    EXPECT_EQ(pane.selectedText(), "world");
}

TEST(PaneText, UpAndDownKeepTheColumnTheyStartedFromAndTabsCountToTheNextStop) {
    PaneText pane;
    pane.setText("abcdefghij\r\nab\r\n\tx\r\nabcdefghij");
    pane.setCaret(9, false);
    // The column kept is 9. On "ab" the caret can only go to the end, at column 2, yet the next
    // moves aim at 9 again; the last line starts at 20, hence 29.
    pane.move(CaretMove::Down, false);
    EXPECT_EQ(pane.caret(), 14u); // end of "ab"
    pane.move(CaretMove::Down, false);
    EXPECT_EQ(pane.caret(), 18u); // after "\tx": column 9
    EXPECT_EQ(pane.columnOf(pane.caret()), 9u);
    pane.move(CaretMove::Down, false);
    EXPECT_EQ(pane.caret(), 29u);
    EXPECT_EQ(pane.positionAtColumn(2, 5), 16u); // inside the TAB: before it
}

TEST(PaneText, ColumnsCountOnFromAPlaceThatStandsAtAnyColumn) {
    PaneText pane;
    pane.setText("ab\tc\td");
    // From position 2 standing at column 5, the TAB reaches 8, "c" is 8, the next TAB 16.
    EXPECT_EQ(pane.columnAfter(2, 5, 2), 5u);
    EXPECT_EQ(pane.columnAfter(2, 5, 3), 8u);
    EXPECT_EQ(pane.columnAfter(2, 5, 5), 16u);
    EXPECT_EQ(pane.columnAfter(0, 0, 5), pane.columnOf(5));
    // The arguments are a position, the column it stands at, the position to stop at and the
    // column sought. The first TAB ends at 8 and "c" at 9, so the second TAB covers 9 to 16 and
    // column 12 falls inside it.
    EXPECT_EQ(pane.positionAtColumn(2, 5, 6, 8), 3u);
    EXPECT_EQ(pane.positionAtColumn(2, 5, 6, 12), 4u); // inside the TAB: before it
    EXPECT_EQ(pane.positionAtColumn(2, 5, 6, 99), 6u);
    EXPECT_EQ(pane.positionAtColumn(2, 5, 6, 3), 2u); // left of where it starts
}

TEST(PaneText, AOneLineTextTakesNoLineBreakAndNoNulFromTheUser) {
    struct Case {
        const char* what;
        std::string before;
        std::size_t anchor;
        std::size_t caret;
        bool paste;
        std::string bytes;
        std::string after;
        bool refused;
    };
    // What the user enters is cut at its first break, and that is no refusal. An edit is refused
    // where a break set by the program would remain in the text; the last case selects that break,
    // so typing replaces it and goes through.
    const std::vector<Case> cases = {
        {"a paste keeps its first line", "", 0, 0, true, "line 0\r\n001", "line 0", false},
        {"an LF ends it too", "xy", 1, 1, true, "a\nb", "xay", false},
        {"a lone CR ends it too", "", 0, 0, true, "a\rb", "a", false},
        {"a break first leaves nothing", "ab", 1, 1, true, "\r\nx", "ab", false},
        {"typed NULs vanish", "", 0, 0, false, std::string("x\0y", 3), "xy", false},
        {"typing beside a break the program set", "\n", 1, 1, false, "x", "\n", true},
        {"pasting before it", "\r", 0, 0, true, "x", "\r", true},
        {"typing over it", "\n", 0, 1, false, "x", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneText pane;
        pane.setSingleLine(true);
        pane.setText(c.before);
        pane.select(c.anchor, c.caret);
        if (c.paste)
            pane.insert(c.bytes);
        else
            pane.type(c.bytes);
        EXPECT_EQ(pane.text(), c.after);
        EXPECT_EQ(pane.lastEditRefused(), c.refused);
    }
    // Deleting the break the program set is allowed, and a multi-line text takes breaks.
    PaneText single;
    single.setSingleLine(true);
    single.setText("\n");
    single.setCaret(1, false);
    EXPECT_TRUE(single.backspace());
    EXPECT_EQ(single.text(), "");
    PaneText multi;
    multi.insert("a\r\nb");
    EXPECT_EQ(multi.text(), "a\r\nb");
}

TEST(EditHistory, ForgetsTheOldestStepsBeyondItsBoundButKeepsTheNewest) {
    PaneText pane;
    // Three inserts come to one and a half times the bound, so the first step is forgotten while
    // the other two fit. Undoing those leaves the text of the first insert, which can no longer be
    // taken out.
    const std::string big(EditHistory::kMaxBytes / 2, 'x');
    for (int i = 0; i < 3; ++i) {
        pane.move(CaretMove::TextEnd, false);
        pane.insert(big);
    }
    int undone = 0;
    while (pane.undo())
        ++undone;
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(pane.size(), big.size());
}

} // namespace
} // namespace vexlora
