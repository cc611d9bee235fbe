/*
 * Holds the text as one string and works out lines, columns and words from it again on each call,
 * so no cached index can go stale. Caret moves end in place(), apart from vertical(), which has to
 * keep its wanted column. Typing, pasting and deleting go through edit(), which snapshots the
 * state for takeBack(), replaces the bytes and then extends the last undo step or adds one. `done`
 * splits the history into steps to undo and steps to redo, and `open` says whether the next edit
 * may still join the last step.
 */
#pragma once
// A plain reference for how a pane's text behaves under editing: a std::string,
// a caret and an anchor, whole snapshots for undo. Written apart from the pane's
// own buffer, index and history, and as simply as possible, so that the two can
// be run side by side over random edits.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora::test {

class PaneModel {
  public:
    // Only a run of edits of one kind can share an undo step; Other joins nothing.
    enum class Kind { Typing, Backspace, Delete, Other };

    std::string text;
    // Byte offsets from 0 to text.size(). The methods leave neither of them between the CR and LF
    // of a pair.
    std::size_t caret = 0;
    std::size_t anchor = 0;
    // How many edits, undos and redos changed the text.
    std::size_t changes = 0;

    [[nodiscard]] bool canUndo() const { return done > 0; }
    [[nodiscard]] bool canRedo() const { return done < history.size(); }
    [[nodiscard]] std::size_t selStart() const { return std::min(caret, anchor); }
    [[nodiscard]] std::size_t selEnd() const { return std::max(caret, anchor); }

    // Line starts: after every LF, and after every CR that no LF follows.
    [[nodiscard]] std::vector<std::size_t> lineStarts() const {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                starts.push_back(i + 1);
        return starts;
    }
    [[nodiscard]] std::size_t lineOf(std::size_t pos) const {
        const auto starts = lineStarts();
        std::size_t line = 0;
        // A position equal to a line's start belongs to that line, so the text's end after a final
        // break is on the empty last line.
        while (line + 1 < starts.size() && starts[line + 1] <= pos)
            ++line;
        return line;
    }
    [[nodiscard]] std::size_t lineStart(std::size_t line) const { return lineStarts()[line]; }
    [[nodiscard]] std::size_t lineEnd(std::size_t line) const {
        const auto starts = lineStarts();
        if (line + 1 == starts.size())
            return text.size();
        std::size_t end = starts[line + 1] - 1; // the break's last byte
        if (text[end] == '\n' && end > starts[line] && text[end - 1] == '\r')
            --end;
        return end;
    }
    [[nodiscard]] std::size_t column(std::size_t pos) const {
        std::size_t col = 0;
        // A tab goes to the next multiple of 8: from column 3 to 8, from column 8 to 16.
        for (std::size_t i = lineStart(lineOf(pos)); i < pos; ++i)
            col = text[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
        return col;
    }
    // Takes the last position whose column is not past `col`: a shorter line gives its end, and
    // column 5 inside a leading tab gives the place before the tab.
    [[nodiscard]] std::size_t atColumn(std::size_t line, std::size_t col) const {
        std::size_t best = lineStart(line);
        for (std::size_t p = lineStart(line); p <= lineEnd(line); ++p)
            if (column(p) <= col)
                best = p;
        return best;
    }

    void setText(std::string newText) {
        text = std::move(newText);
        saved.reset();
        history.clear();
        done = 0;
        open = false;
        preferred.reset();
        // The caret and anchor survive the new text, cut to its length. One that would split a CR
        // LF goes after the pair, where place() would go before it.
        caret = forward(std::min(caret, text.size()));
        anchor = forward(std::min(anchor, text.size()));
    }

    // Any placing forgets the wanted column and closes the undo step, so typing after a click is
    // undone separately.
    void place(std::size_t pos, bool extend) {
        caret = backward(std::min(pos, text.size()));
        if (!extend)
            anchor = caret;
        preferred.reset();
        open = false;
    }

    void left(bool extend) {
        // Without extending, a selection collapses to its near edge and the caret goes no further.
        if (caret != anchor && !extend)
            return place(selStart(), false);
        place(caret == 0 ? 0 : caret - 1, extend);
    }
    void right(bool extend) {
        if (caret != anchor && !extend)
            return place(selEnd(), false);
        // forward() is needed to cross CR LF: place() alone would send the caret from the middle
        // of the pair back to where it started.
        place(caret == text.size() ? caret : forward(caret + 1), extend);
    }
    void home(bool extend) { place(lineStart(lineOf(caret)), extend); }
    void end(bool extend) { place(lineEnd(lineOf(caret)), extend); }
    void wordRight(bool extend) { place(nextWord(caret), extend); }
    void wordLeft(bool extend) { place(previousWord(caret), extend); }
    void vertical(long lines, bool extend) {
        // The column is taken at the first vertical move only, so passing through a short line
        // does not lose it.
        if (!preferred)
            preferred = column(caret);
        const long last = static_cast<long>(lineStarts().size()) - 1;
        const long target = std::clamp(static_cast<long>(lineOf(caret)) + lines, 0L, last);
        // Set directly, because place() would reset the wanted column.
        caret = atColumn(static_cast<std::size_t>(target), *preferred);
        if (!extend)
            anchor = caret;
        open = false;
    }
    void selectAll() {
        place(0, false);
        place(text.size(), true);
    }

    void type(std::string_view bytes) { edit(selStart(), selEnd(), bytes, Kind::Typing); }
    void paste(std::string_view bytes) { edit(selStart(), selEnd(), bytes, Kind::Other); }
    void backspace() {
        if (caret != anchor)
            return edit(selStart(), selEnd(), {}, Kind::Other);
        // From 3 in "a\r\n" the cut starts at backward(2), which is 1, so both bytes of the break
        // go together.
        if (caret > 0)
            edit(backward(caret - 1), caret, {}, Kind::Backspace);
    }
    void del() {
        if (caret != anchor)
            return edit(selStart(), selEnd(), {}, Kind::Other);
        if (caret < text.size())
            edit(caret, forward(caret + 1), {}, Kind::Delete);
    }
    void undo() {
        if (done == 0)
            return;
        ++changes;
        // Saved before `done` changes, so that takeBack() returns to the state with this step
        // still done.
        save(false);
        const Step& step = history[--done];
        text = step.before;
        caret = step.caretBefore;
        anchor = step.anchorBefore;
        preferred.reset();
        open = false;
    }
    void redo() {
        if (done == history.size())
            return;
        ++changes;
        save(false);
        const Step& step = history[done++];
        text = step.after;
        caret = anchor = step.caretAfter;
        preferred.reset();
        open = false;
    }

    // Everything as it was before the last change, but the steps to redo that an
    // edit ended, which stay ended; the next edit starts a step of its own.
    void takeBack() {
        if (!saved)
            return;
        ++changes;
        text = saved->text;
        caret = saved->caret;
        anchor = saved->anchor;
        history = saved->history;
        done = saved->done;
        // edit() saves before it drops the steps to redo, so the snapshot still has them and they
        // are cut here. After an undo or redo they stay.
        if (saved->byEdit)
            history.resize(done);
        open = false;
        preferred.reset();
        saved.reset();
    }

  private:
    struct Step {
        std::string before, after;
        std::size_t caretBefore, anchorBefore, caretAfter;
        Kind kind;
        std::size_t from, to; // the range the run covers in `after` (typing) or the cut point
    };

    [[nodiscard]] bool inPair(std::size_t pos) const {
        return pos > 0 && pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n';
    }
    [[nodiscard]] std::size_t forward(std::size_t pos) const { return inPair(pos) ? pos + 1 : pos; }
    [[nodiscard]] std::size_t backward(std::size_t pos) const {
        return inPair(pos) ? pos - 1 : pos;
    }

    // 0 break, 1 blank, 2 word, 3 other.
    [[nodiscard]] static int kind(char c) {
        // A plain char may be signed, and the comparison with 0xC0 would then fail for high bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r' || b == '\n')
            return 0;
        if (b == ' ' || b == '\t')
            return 1;
        static const std::string_view otherLetters =
            "\x80\x81\x83\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xA1\xA2\xA3\xA5\xA8\xAA"
            "\xAF\xB2\xB3\xB4\xB8\xBA\xBC\xBD\xBE\xBF";
        const bool word = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                          (b >= 'a' && b <= 'z') || b == '_' || b >= 0xC0 ||
                          otherLetters.find(c) != std::string_view::npos;
        return word ? 2 : 3;
    }
    [[nodiscard]] std::size_t nextWord(std::size_t pos) const {
        if (pos == text.size())
            return pos;
        // A break is a stop of its own; otherwise the run is passed and then the blanks after it:
        // in "ab  cd" from 0 to 4.
        if (kind(text[pos]) == 0)
            return forward(pos + 1);
        const int run = kind(text[pos]);
        if (run != 1)
            while (pos < text.size() && kind(text[pos]) == run)
                ++pos;
        while (pos < text.size() && kind(text[pos]) == 1)
            ++pos;
        return pos;
    }
    [[nodiscard]] std::size_t previousWord(std::size_t pos) const {
        if (pos == 0)
            return 0;
        if (kind(text[pos - 1]) == 0)
            return backward(pos - 1);
        // Blanks go first, then the run before them: in "ab  cd" from 4 to 0. A break ends the
        // search.
        while (pos > 0 && kind(text[pos - 1]) == 1)
            --pos;
        if (pos == 0 || kind(text[pos - 1]) == 0)
            return pos;
        const int run = kind(text[pos - 1]);
        while (pos > 0 && kind(text[pos - 1]) == run)
            --pos;
        return pos;
    }

    struct Snapshot {
        std::string text;
        std::size_t caret, anchor;
        std::vector<Step> history;
        std::size_t done;
        bool byEdit;
    };
    void save(bool byEdit) { saved = Snapshot{text, caret, anchor, history, done, byEdit}; }

    void edit(std::size_t from, std::size_t to, std::string_view bytes, Kind how) {
        // An edit that changes nothing keeps the steps to redo, the wanted column and the open
        // step.
        if (from == to && bytes.empty())
            return;
        ++changes;
        save(true);
        const std::string before = text;
        const std::size_t caretBefore = caret, anchorBefore = anchor;
        text.replace(from, to - from, bytes);
        // Typing CR right before an LF makes a pair, and the caret then goes past it.
        caret = anchor = forward(from + bytes.size());
        preferred.reset();
        // The steps to redo must go before the push below, so that the new step lands at index
        // `done`.
        history.resize(done);
        Step* last = done > 0 && open ? &history[done - 1] : nullptr;
        // Typing must go on where the last run ended, a Backspace must end where the last cut
        // began, and a Delete must cut at the same point. Typing over a selection starts a new
        // step, which later typing can join.
        const bool joins = last != nullptr && last->kind == how &&
                           ((how == Kind::Typing && from == to && from == last->to) ||
                            (how == Kind::Backspace && to == last->from) ||
                            (how == Kind::Delete && from == last->from));
        if (joins) {
            // `before` and the old caret stay as they were, so one undo takes back the whole run.
            last->after = text;
            last->caretAfter = caret;
            if (how == Kind::Typing)
                last->to = from + bytes.size();
            else
                last->from = from;
        } else {
            history.push_back(
                {before, text, caretBefore, anchorBefore, caret, how, from, from + bytes.size()});
            ++done;
        }
        open = true;
    }

    std::vector<Step> history;
    std::size_t done = 0;
    bool open = false;
    std::optional<std::size_t> preferred;
    std::optional<Snapshot> saved;
};

} // namespace vexlora::test
