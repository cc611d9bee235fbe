/*
 * Carries out caret moves and edits on a text held as a gap buffer beside an index of its line
 * starts. The user's edits run through replace, then apply, then change, which keeps bytes and
 * index in step; undo, redo and takeBack enter at apply. Texts set by the program skip the history
 * and end in textSet, which clears it and brings caret and anchor back into range. Work that may
 * run out of memory comes before the state it would spoil, so that order matters when changing
 * these methods.
 */
#include "core/editing/pane_text.hpp"

#include "core/ansi/ansi.hpp"

#include <atomic>
#include <stdexcept>

namespace vexlora {
namespace {

// What Ctrl+Left and Ctrl+Right and a double click take as one run.
enum class ByteClass { Break, Blank, Word, Other };

[[nodiscard]] ByteClass classOf(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n')
        return ByteClass::Break;
    if (byte == ' ' || byte == '\t')
        return ByteClass::Blank;
    const bool digit = byte >= '0' && byte <= '9';
    // Letters are the bytes with a case partner, Latin and Cyrillic alike.
    const bool letter = toLowerAnsi(byte) != byte || toUpperAnsi(byte) != byte;
    return digit || letter || byte == '_' ? ByteClass::Word : ByteClass::Other;
}

// fetch_add returns the old value, so the first number given is 1 and 0 stays free. Relaxed order
// is enough because the numbers need to differ, not to order other memory.
[[nodiscard]] std::uint64_t newRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

void PaneText::checkSize(std::size_t size) {
    if (size > LineIndex::kMaxTextSize)
        throw std::length_error("text too long for a pane");
}

// Buffer and index are made as locals and moved in together at the end, so a throw while building
// leaves the pane with its old text.
void PaneText::setText(TextMemory text, std::size_t wrapWidth) {
    checkSize(text.size());
    GapBuffer bytes(std::move(text));
    LineIndex lines;
    lines.rebuild(bytes, wrapWidth);
    bytes_ = std::move(bytes);
    lines_ = std::move(lines);
    textSet();
}

void PaneText::setText(TextMemory text, const PaneText& sameBytes) {
    // Copied before bytes_ changes, because the copy may throw.
    LineIndex lines = sameBytes.lines_;
    bytes_ = GapBuffer(std::move(text));
    lines_ = std::move(lines);
    textSet();
}

TextMemory PaneText::setText(TextMemory text, std::size_t pos, std::size_t removed,
                             std::size_t inserted) {
    checkSize(text.size());
    GapBuffer bytes(std::move(text));
    // The index follows the new bytes while bytes_ still holds the old ones; the swap comes after
    // it has succeeded and leaves the old text in the local, whose memory is handed back.
    lines_.replaced(bytes, pos, removed, inserted);
    std::swap(bytes_, bytes);
    textSet();
    return bytes.takeMemory();
}

void PaneText::replaceText(std::size_t pos, std::size_t removed, std::string_view inserted) {
    checkSize(size() - removed + inserted.size());
    // The removed bytes are copied out first because change needs them to restore the buffer if
    // the index throws. `removed` must not reach past the end, or the subtraction above wraps.
    change(pos, bytes_.copy(pos, pos + removed), inserted);
    textSet();
}

void PaneText::makeRoom(std::size_t from, std::size_t size, std::size_t breaks) {
    checkSize(size);
    bytes_.reserve(size);
    lines_.checkTailRoom(from, breaks);
}

void PaneText::textSet() {
    revision_ = newRevision();
    history_.clear();
    takeBack_.reset();
    preferredColumn_.reset();
    // Clamped first, then snapped. A caret at 5 in a new text "abcd\r\nx" would stand between CR
    // and LF, so it moves on to 6.
    caret_ = snapForward(std::min(caret_, size()));
    anchor_ = snapForward(std::min(anchor_, size()));
}

std::size_t PaneText::lineEnd(std::size_t line) const {
    if (line + 1 >= lineCount())
        return size();
    const std::size_t next = lineStart(line + 1);
    const bool pair =
        bytes_[next - 1] == '\n' && next - 1 > lineStart(line) && bytes_[next - 2] == '\r';
    return next - (pair ? 2 : 1);
}

// Goes from TAB to TAB, adding the plain bytes between them in one step. For "ab\tc" from column 0
// up to 4, the TAB at 2 lifts column 2 to 8, and the last byte gives 9.
std::size_t PaneText::columnAfter(std::size_t from, std::size_t fromColumn, std::size_t pos) const {
    std::size_t at = from;
    std::size_t column = fromColumn;
    for (;;) {
        const std::size_t tab = bytes_.find('\t', at, pos);
        column += tab - at;
        if (tab == pos)
            return column;
        column += kTabWidth - column % kTabWidth;
        at = tab + 1;
    }
}

std::size_t PaneText::positionAtColumn(std::size_t from, std::size_t fromColumn, std::size_t end,
                                       std::size_t column) const {
    if (column < fromColumn)
        return from;
    std::size_t at = from;
    std::size_t reached = fromColumn;
    for (;;) {
        const std::size_t tab = bytes_.find('\t', at, end);
        // The subtraction cannot wrap: `reached` starts at or below `column` and moves on only
        // while it stays so.
        if (column - reached <= tab - at)
            return at + (column - reached);
        reached += tab - at;
        if (tab == end)
            return end;
        const std::size_t tabEnd = reached + kTabWidth - reached % kTabWidth;
        // A column within a TAB gives the position before it. In "ab\tc" column 5 gives 2, since
        // the TAB ends at 8, while column 8 gives 3.
        if (tabEnd > column)
            return tab;
        reached = tabEnd;
        at = tab + 1;
    }
}

// The range tests come first, so neither end of the text reads a byte outside it.
bool PaneText::insidePair(std::size_t pos) const {
    return pos > 0 && pos < size() && bytes_[pos - 1] == '\r' && bytes_[pos] == '\n';
}

std::size_t PaneText::snapForward(std::size_t pos) const {
    return insidePair(pos) ? pos + 1 : pos;
}

std::size_t PaneText::snapBackward(std::size_t pos) const {
    return insidePair(pos) ? pos - 1 : pos;
}

// Moving one byte and then snapping crosses a CR LF in one step: from 6 in "abcd\r\n", 5 lies
// inside the pair and the result is 4.
std::size_t PaneText::stepLeft(std::size_t pos) const {
    return pos == 0 ? 0 : snapBackward(pos - 1);
}

std::size_t PaneText::stepRight(std::size_t pos) const {
    return pos == size() ? pos : snapForward(pos + 1);
}

// Takes the run at pos and then the blanks after it, so "foo  bar" goes from 0 to 5. A break is a
// class of its own: the move stops before it, and crosses it when starting there.
std::size_t PaneText::wordRight(std::size_t pos) const {
    if (pos == size() || classOf(bytes_[pos]) == ByteClass::Break)
        return stepRight(pos);
    const ByteClass run = classOf(bytes_[pos]);
    if (run != ByteClass::Blank)
        while (pos < size() && classOf(bytes_[pos]) == run)
            ++pos;
    while (pos < size() && classOf(bytes_[pos]) == ByteClass::Blank)
        ++pos;
    return pos;
}

// The mirror of wordRight: blanks first, then the run before them, ending at that run's start.
// Blanks that open a line end the move at the line's start.
std::size_t PaneText::wordLeft(std::size_t pos) const {
    if (pos == 0 || classOf(bytes_[pos - 1]) == ByteClass::Break)
        return stepLeft(pos);
    while (pos > 0 && classOf(bytes_[pos - 1]) == ByteClass::Blank)
        --pos;
    if (pos == 0 || classOf(bytes_[pos - 1]) == ByteClass::Break)
        return pos;
    const ByteClass run = classOf(bytes_[pos - 1]);
    while (pos > 0 && classOf(bytes_[pos - 1]) == run)
        --pos;
    return pos;
}

std::size_t PaneText::lineMove(std::size_t lines, bool down) {
    const std::size_t line = lineOf(caret_);
    // Set when empty and kept otherwise, so passing a short line doesn't lose the column for the
    // longer one after it.
    if (!preferredColumn_)
        preferredColumn_ = columnOf(caret_);
    const std::size_t last = lineCount() - 1;
    const std::size_t target =
        down ? line + std::min(lines, last - line) : line - std::min(lines, line);
    return positionAtColumn(target, *preferredColumn_);
}

void PaneText::setCaret(std::size_t pos, bool extend) {
    caret_ = snapBackward(std::min(pos, size()));
    if (!extend)
        anchor_ = caret_;
    preferredColumn_.reset();
    history_.close();
}

void PaneText::select(std::size_t anchor, std::size_t caret) {
    // The first call puts both ends at `anchor`, the second moves the caret alone, so the caret
    // may end up before the anchor.
    setCaret(anchor, false);
    setCaret(caret, true);
}

void PaneText::move(CaretMove how, bool extend, std::size_t pageLines) {
    std::size_t to = caret_;
    // Left and Right without Shift collapse a selection to its edge.
    const bool collapse = hasSelection() && !extend;
    switch (how) {
    case CaretMove::Left:
        to = collapse ? selectionStart() : stepLeft(caret_);
        break;
    case CaretMove::Right:
        to = collapse ? selectionEnd() : stepRight(caret_);
        break;
    case CaretMove::WordLeft:
        to = wordLeft(caret_);
        break;
    case CaretMove::WordRight:
        to = wordRight(caret_);
        break;
    case CaretMove::LineStart:
        to = lineStart(lineOf(caret_));
        break;
    case CaretMove::LineEnd:
        to = lineEnd(lineOf(caret_));
        break;
    case CaretMove::Up:
    case CaretMove::Down:
    case CaretMove::PageUp:
    case CaretMove::PageDown: {
        const bool down = how == CaretMove::Down || how == CaretMove::PageDown;
        const bool page = how == CaretMove::PageUp || how == CaretMove::PageDown;
        // Unlike the other moves, these keep the column the first of a run started from.
        caret_ = lineMove(page ? std::max<std::size_t>(pageLines, 1) : 1, down);
        if (!extend)
            anchor_ = caret_;
        history_.close();
        // Returning here passes by setCaret, which would reset the column lineMove has just
        // stored.
        return;
    }
    case CaretMove::TextStart:
        to = 0;
        break;
    case CaretMove::TextEnd:
        to = size();
        break;
    }
    setCaret(to, extend);
}

namespace {

// The run of bytes of one class at pos, among the bytes start..end of one line.
template <typename Bytes>
[[nodiscard]] std::pair<std::size_t, std::size_t> runAt(const Bytes& bytes, std::size_t start,
                                                        std::size_t end, std::size_t pos) {
    // An empty line has no byte to probe, and end - 1 below would fall before its start.
    if (start == end)
        return {pos, pos};
    // At the end of a line the run is the one before it.
    const std::size_t probe = pos < end ? pos : end - 1;
    const ByteClass run = classOf(bytes[probe]);
    std::size_t from = probe;
    std::size_t to = probe + 1;
    while (from > start && classOf(bytes[from - 1]) == run)
        --from;
    while (to < end && classOf(bytes[to]) == run)
        ++to;
    return {from, to};
}

} // namespace

std::pair<std::size_t, std::size_t> PaneText::wordAt(std::size_t pos) const {
    pos = snapBackward(std::min(pos, size()));
    const std::size_t line = lineOf(pos);
    return runAt(bytes_, lineStart(line), lineEnd(line), pos);
}

std::pair<std::size_t, std::size_t> PaneText::wordIn(std::string_view line, std::size_t pos) {
    return runAt(line, 0, line.size(), std::min(pos, line.size()));
}

void PaneText::change(std::size_t pos, std::string_view removed, std::string_view inserted) {
    // The bytes change first because the index reads the changed text. `removed` must be a copy
    // held outside the buffer, as it is needed again to put the bytes back.
    bytes_.replace(pos, removed.size(), inserted);
    try {
        lines_.replaced(bytes_, pos, removed.size(), inserted.size());
    } catch (...) {
        // Never needs a larger gap: it gives back the room the change took.
        bytes_.replace(pos, inserted.size(), removed);
        throw;
    }
}

void PaneText::apply(std::size_t pos, std::string_view removed, std::string_view inserted) {
    // Kept for those who speak the change aloud; a long text only by its length.
    constexpr std::size_t kKeptRemoval = 4096;
    // Made before the change, so that running out of memory here leaves the text untouched.
    std::string removedText(removed.size() <= kKeptRemoval ? removed : std::string_view());
    change(pos, removed, inserted);
    const std::uint64_t before = std::exchange(revision_, newRevision());
    lastChange_ = {pos, removed.size(), inserted.size(), std::move(removedText), before, revision_};
}

bool PaneText::keepsBreakBeside(std::size_t from, std::size_t to, std::size_t inserted) const {
    // A break before `from` starts a line at or before it, one at or after `to` a line past it.
    const bool keptBreak = lineOf(from) > 0 || lineOf(to) + 1 < lineCount();
    return keptBreak && size() - (to - from) + inserted > 1;
}

bool PaneText::replace(std::size_t from, std::size_t to, std::string_view inserted, EditKind kind) {
    refused_ = false;
    // Declared out here because `inserted` may come to view it and is used to the end of the
    // method.
    std::string withoutNul;
    if (singleLine_) {
        inserted = inserted.substr(0, inserted.find_first_of("\r\n"));
        if (inserted.find('\0') != std::string_view::npos) {
            withoutNul = inserted;
            std::erase(withoutNul, '\0');
            inserted = withoutNul;
        }
        if (keepsBreakBeside(from, to, inserted.size())) {
            refused_ = true;
            return false;
        }
    }
    if (from == to && inserted.empty())
        return false;
    checkSize(size() - (to - from) + inserted.size());
    Edit edit{from, bytes_.copy(from, to), std::string(inserted), caret_, anchor_, kind};
    // Asked for while the text is still unchanged, so a failure here doesn't leave an edit the
    // history lacks.
    history_.reserveFor(edit);
    apply(from, edit.removed, edit.inserted);
    // Worked out before the edit is moved away. Snapping matters when the inserted bytes end in CR
    // and an LF follows: the two now form one break.
    const std::size_t after = snapForward(from + edit.inserted.size());
    history_.record(std::move(edit));
    // Stores the caret and anchor before the next line overwrites them.
    takeBack_ = Before{ChangeKind::Edit, caret_, anchor_};
    caret_ = anchor_ = after;
    preferredColumn_.reset();
    return true;
}

bool PaneText::type(std::string_view bytes) {
    return replace(selectionStart(), selectionEnd(), bytes, EditKind::Typing);
}

bool PaneText::insert(std::string_view bytes) {
    return replace(selectionStart(), selectionEnd(), bytes, EditKind::Other);
}

bool PaneText::deleteSelection() {
    return replace(selectionStart(), selectionEnd(), {}, EditKind::Other);
}

bool PaneText::erase(std::size_t from, std::size_t to, EditKind kind) {
    // With a selection, every way of deleting takes the selection.
    if (hasSelection())
        return deleteSelection();
    return replace(from, to, {}, kind);
}

bool PaneText::backspace() {
    // At the start of the text both ends are 0, and replace reports no change.
    return erase(stepLeft(caret_), caret_, EditKind::Backspace);
}

bool PaneText::deleteForward() {
    return erase(caret_, stepRight(caret_), EditKind::Delete);
}

bool PaneText::deleteWordBack() {
    return erase(wordLeft(caret_), caret_, EditKind::Other);
}

bool PaneText::deleteWordForward() {
    return erase(caret_, wordRight(caret_), EditKind::Other);
}

bool PaneText::undo() {
    refused_ = false;
    if (!history_.canUndo())
        return false;
    const Edit& edit = history_.toUndo();
    // The edit runs backwards: what it inserted is now the part removed. `edit` refers into the
    // history, so undone() waits until its fields have been read.
    apply(edit.pos, edit.inserted, edit.removed);
    takeBack_ = Before{ChangeKind::Undo, caret_, anchor_};
    caret_ = edit.caretBefore;
    anchor_ = edit.anchorBefore;
    preferredColumn_.reset();
    history_.undone();
    return true;
}

bool PaneText::redo() {
    refused_ = false;
    if (!history_.canRedo())
        return false;
    const Edit& edit = history_.toRedo();
    apply(edit.pos, edit.removed, edit.inserted);
    takeBack_ = Before{ChangeKind::Redo, caret_, anchor_};
    // Same place as after the first edit, not the caret from before the undo.
    caret_ = anchor_ = snapForward(edit.pos + edit.inserted.size());
    preferredColumn_.reset();
    history_.redone();
    return true;
}

bool PaneText::takeBack() {
    if (!takeBack_)
        return false;
    const Before before = *takeBack_;
    switch (before.kind) {
    case ChangeKind::Edit: {
        // Uses the last record rather than the step undo would take, which may hold a whole run of
        // typing.
        const std::optional<EditHistory::Record> record = history_.lastRecord();
        if (!record)
            return false;
        apply(record->pos, record->inserted, record->removed);
        history_.forgetLastRecord();
        break;
    }
    case ChangeKind::Undo: {
        // An undone edit now stands as the next to redo, so doing it again and marking it redone
        // reverses the undo; the Redo case is the mirror.
        const Edit& edit = history_.toRedo();
        apply(edit.pos, edit.removed, edit.inserted);
        history_.redone();
        break;
    }
    case ChangeKind::Redo: {
        const Edit& edit = history_.toUndo();
        apply(edit.pos, edit.inserted, edit.removed);
        history_.undone();
        break;
    }
    }
    caret_ = before.caret;
    anchor_ = before.anchor;
    preferredColumn_.reset();
    // Cleared after apply has succeeded: a throw leaves it set for another try, while a second
    // call after success returns false.
    takeBack_.reset();
    return true;
}

} // namespace vexlora
