#pragma once
// The text of a pane as the user edits it: its bytes and displayed lines, the caret
// and the selection, and the history of the user's own edits. Nothing here draws;
// the pane widget shows it and turns keys and clicks into these operations.
//
// Positions are byte offsets. A CR LF pair is one line break: no position ever
// falls between its two bytes.

#include "core/editing/edit_history.hpp"
#include "core/editing/gap_buffer.hpp"
#include "core/editing/line_index.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vexlora {

enum class CaretMove {
    Left,
    Right,
    WordLeft,
    WordRight,
    LineStart,
    LineEnd,
    Up,
    Down,
    PageUp,
    PageDown,
    TextStart,
    TextEnd,
};

// A TAB reaches the next multiple of this many columns; every other byte takes one.
inline constexpr std::size_t kTabWidth = 8;

class PaneText {
  public:
    // A one-line text, as a single-line field holds: the user's edits bring in no
    // line break and no NUL (a pasted text keeps what comes before its first
    // break), and an edit that would leave a break the program set beside other
    // bytes is refused. The program's own texts are taken as they are.
    void setSingleLine(bool singleLine) { singleLine_ = singleLine; }

    // The program's side: replaces the whole text, taking its memory over, and forgets the
    // history. The caret and the anchor stay where they were as far as the new text reaches.
    // A text that wrapLines cut at `wrapWidth` (above 0) is said so, and its lines then take
    // no memory of their own. Throws (std::bad_alloc, std::length_error) and changes nothing
    // when the text cannot be held.
    void setText(TextMemory text, std::size_t wrapWidth = 0);
    // The same for a text whose bytes are those of `sameBytes`: its lines are taken
    // over rather than found again.
    void setText(TextMemory text, const PaneText& sameBytes);
    // The same for a text that differs from the current one only in that the
    // `removed` bytes at pos became `inserted` bytes: the index of lines follows
    // the change instead of being built anew. Returns the old text's memory, emptied,
    // for the next text to be made in.
    [[nodiscard]] TextMemory setText(TextMemory text, std::size_t pos, std::size_t removed,
                                     std::size_t inserted);
    // The same for a change the program makes in place: the `removed` bytes at pos
    // become `inserted`. Throws and changes nothing when the text cannot be held.
    void replaceText(std::size_t pos, std::size_t removed, std::string_view inserted);
    // The same for a rewrite of the text from `from` on, made in place by
    // rewrite(TextMemory& text) on the whole text in one piece, into a text that
    // wrapLines cut at `wrapWidth` (0: one not cut; see LineIndex::tailReplaced for
    // where `from` may fall). makeRoom first takes the memory for a text of `size`
    // bytes, and sees that the system has room for the lines of one that holds at most
    // `breaks` CR and LF bytes from `from` on; it throws and changes nothing when
    // memory runs short. The rewrite then needs no more; should it or the index of
    // its lines throw all the same, the text it broke off is left empty.
    void makeRoom(std::size_t from, std::size_t size, std::size_t breaks);
    template <typename Rewrite>
    void rewriteTail(std::size_t from, std::size_t wrapWidth, Rewrite&& rewrite) {
        try {
            bytes_.rewrite(rewrite);
            lines_.tailReplaced(bytes_, from, wrapWidth);
        } catch (...) {
            bytes_.assign({});
            lines_.tailReplaced(bytes_, 0, 0);
            textSet();
            throw;
        }
        textSet();
    }
    // The width a text set by the program was cut at, 0 for one not cut.
    [[nodiscard]] std::size_t wrapWidth() const { return lines_.wrapWidth(); }

    // A number no other state of any pane's text in the process has had, so that
    // equal revisions mean equal bytes; 0 is the empty text a pane starts with.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] char operator[](std::size_t pos) const { return bytes_[pos]; }
    [[nodiscard]] const GapBuffer& bytes() const { return bytes_; }
    [[nodiscard]] std::string text() const { return bytes_.text(); }

    [[nodiscard]] std::size_t lineCount() const { return lines_.lineCount(); }
    [[nodiscard]] std::size_t lineStart(std::size_t line) const { return lines_.lineStart(line); }
    // Where the bytes of `line` end, before its break.
    [[nodiscard]] std::size_t lineEnd(std::size_t line) const;
    [[nodiscard]] std::size_t lineOf(std::size_t pos) const { return lines_.lineOf(pos); }
    // The display column of pos within its line.
    [[nodiscard]] std::size_t columnOf(std::size_t pos) const {
        return columnAfter(lineStart(lineOf(pos)), 0, pos);
    }
    // The column reached at pos when `from`, on the same line and not after pos,
    // stands at `fromColumn`: for text drawn after something that is not its own.
    [[nodiscard]] std::size_t columnAfter(std::size_t from, std::size_t fromColumn,
                                          std::size_t pos) const;
    // The last position of `line` whose column is at most `column`.
    [[nodiscard]] std::size_t positionAtColumn(std::size_t line, std::size_t column) const {
        return positionAtColumn(lineStart(line), 0, lineEnd(line), column);
    }
    // The same from `from`, standing at `fromColumn`, up to `end` at most.
    [[nodiscard]] std::size_t positionAtColumn(std::size_t from, std::size_t fromColumn,
                                               std::size_t end, std::size_t column) const;
    // At least the bytes of the longest line: the width a text was cut at, and in a
    // text not cut at most two more (its break).
    [[nodiscard]] std::size_t longestLine() const { return lines_.longestLine(size()); }
    // The columns `line` takes on screen.
    [[nodiscard]] std::size_t lineWidth(std::size_t line) const { return columnOf(lineEnd(line)); }

    [[nodiscard]] std::size_t caret() const { return caret_; }
    [[nodiscard]] std::size_t anchor() const { return anchor_; }
    [[nodiscard]] std::size_t selectionStart() const { return std::min(caret_, anchor_); }
    [[nodiscard]] std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    [[nodiscard]] bool hasSelection() const { return caret_ != anchor_; }
    [[nodiscard]] std::string selectedText() const {
        return bytes_.copy(selectionStart(), selectionEnd());
    }

    // Puts the caret at pos (moved out of a CR LF pair), the anchor with it unless
    // `extend` keeps the selection growing from where it was anchored.
    void setCaret(std::size_t pos, bool extend);
    // `pageLines` is how far PageUp and PageDown go.
    void move(CaretMove how, bool extend, std::size_t pageLines = 1);
    void select(std::size_t anchor, std::size_t caret);
    void selectAll() { select(0, size()); }
    // Selects the run of word bytes, blanks or other bytes at pos.
    void selectWordAt(std::size_t pos) {
        const auto [from, to] = wordAt(pos);
        select(from, to);
    }
    // That run, as a range; empty on an empty line.
    [[nodiscard]] std::pair<std::size_t, std::size_t> wordAt(std::size_t pos) const;
    // The same run in a line of bytes held elsewhere.
    [[nodiscard]] static std::pair<std::size_t, std::size_t> wordIn(std::string_view line,
                                                                    std::size_t pos);

    // The user's edits. Each returns whether the text changed; each throws
    // (std::bad_alloc, std::length_error) and changes nothing when the result
    // cannot be held.
    // Typing replaces the selection; a run of typing undoes as one step.
    bool type(std::string_view bytes);
    // A paste replaces the selection as one step of its own.
    bool insert(std::string_view bytes);
    bool backspace();
    bool deleteForward();
    // Ctrl+Backspace and Ctrl+Delete: up to the word boundary.
    bool deleteWordBack();
    bool deleteWordForward();
    bool deleteSelection();
    bool undo();
    bool redo();
    // Takes back the last edit, undo or redo alone, for a program that cannot follow
    // it: the text, the caret and the selection as they were before it, and the
    // history as it was but for the steps to redo that an edit ended. A run of typing
    // loses its last keystroke only. False when there is nothing to take back (the
    // program set the text since). Throws and changes nothing when memory runs short.
    bool takeBack();

    // What the last edit, undo or redo changed: at `pos`, `removed` bytes went
    // (their text kept when short) and `inserted` bytes came, taking the text from
    // revision `revisionBefore` to `revisionAfter`.
    struct Change {
        std::size_t pos = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
        std::string removedText;
        std::uint64_t revisionBefore = 0;
        std::uint64_t revisionAfter = 0;
    };
    [[nodiscard]] const Change& lastChange() const { return lastChange_; }
    // Whether the last edit was refused because a one-line text cannot hold its result.
    [[nodiscard]] bool lastEditRefused() const { return refused_; }
    [[nodiscard]] bool canUndo() const { return history_.canUndo(); }
    [[nodiscard]] bool canRedo() const { return history_.canRedo(); }

  private:
    // Refuses a text longer than a pane holds with std::length_error.
    static void checkSize(std::size_t size);
    // After the program set the text: no history, the caret within the text.
    void textSet();
    [[nodiscard]] bool insidePair(std::size_t pos) const;
    [[nodiscard]] std::size_t snapForward(std::size_t pos) const;
    [[nodiscard]] std::size_t snapBackward(std::size_t pos) const;
    [[nodiscard]] std::size_t stepLeft(std::size_t pos) const;
    [[nodiscard]] std::size_t stepRight(std::size_t pos) const;
    [[nodiscard]] std::size_t wordLeft(std::size_t pos) const;
    [[nodiscard]] std::size_t wordRight(std::size_t pos) const;
    [[nodiscard]] std::size_t lineMove(std::size_t lines, bool down);

    // Deletes from..to, or the selection where there is one.
    bool erase(std::size_t from, std::size_t to, EditKind kind);
    // Replaces from..to with `inserted` as an edit of the user's, recorded in the history.
    bool replace(std::size_t from, std::size_t to, std::string_view inserted, EditKind kind);
    // Whether replacing from..to by other bytes would leave a line break of the text
    // beside them.
    [[nodiscard]] bool keepsBreakBeside(std::size_t from, std::size_t to,
                                        std::size_t inserted) const;
    // Changes the bytes and the index together, or neither.
    void change(std::size_t pos, std::string_view removed, std::string_view inserted);
    // change() for the user, noted as the last change with a new revision.
    void apply(std::size_t pos, std::string_view removed, std::string_view inserted);

    GapBuffer bytes_;
    LineIndex lines_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    // The column Up and Down keep to, set by the first of a run of them.
    std::optional<std::size_t> preferredColumn_;
    EditHistory history_;
    Change lastChange_;
    // What takeBack needs of the last edit, undo or redo: which it was and where the
    // caret and the anchor stood before it.
    enum class ChangeKind { Edit, Undo, Redo };
    struct Before {
        ChangeKind kind = ChangeKind::Edit;
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    std::optional<Before> takeBack_;
    std::uint64_t revision_ = 0;
    bool singleLine_ = false;
    bool refused_ = false;
};

} // namespace vexlora
