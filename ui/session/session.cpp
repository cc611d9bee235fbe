/*
 * Keeps the output pane equal to the input decoded through the table and cut at the width. made_
 * records the revisions and width the output was made from, and counts_ the byte totals of the
 * input revision in counted_, from which sizes and offsets are known before decoding. Comparing
 * these revisions decides between a splice, a new cut and a full decoding. Work that may run out
 * of memory runs inside tried, and its caller then takes back its own change. noteMade has to
 * follow whatever writes a decoding to the output.
 */
#include "ui/session/session.hpp"

#include "ui/session/busy_cursor.hpp"
#include "ui/text_field/text_pane.hpp"

#include "core/decode/cut_in_place.hpp"
#include "core/decode/decode.hpp"
#include "core/editing/gap_buffer.hpp"
#include "core/memory/room.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

namespace vexlora::ui {
namespace {

// What the decoding kernels may write past the end of what they decode.
constexpr std::size_t kDecodeSlack = 64;

// The bytes from..to of a pane's text, in the two pieces around its gap.
[[nodiscard]] std::pair<std::string_view, std::string_view>
piecesOf(const GapBuffer& text, std::size_t from, std::size_t to) {
    const std::string_view front = text.front();
    const std::string_view back = text.back();
    if (to <= front.size())
        return {front.substr(from, to - from), {}};
    if (from >= front.size())
        return {back.substr(from - front.size(), to - from), {}};
    // Only a range across the gap gives two pieces: with 10 bytes in front, 8..13 is the last 2 of
    // front and the first 3 of back.
    return {front.substr(from), back.substr(0, to - front.size())};
}

} // namespace

Session::Session(TextPane& input, TextPane& output) : input_(input), output_(output) {
    // The table passed as its own predecessor fills lengths_ and breaks_ without any entry
    // counting as changed.
    tableChanged(table_);
    // Two empty panes: the output is the decoding of the input.
    if (input_.text().size() == 0 && output_.text().size() == 0)
        noteMade(0);
}

bool Session::outputIsCurrent() const {
    return made_ && made_->input == input_.text().revision() &&
           made_->output == output_.text().revision() && made_->width == width_;
}

template <typename Change> bool Session::tried(Change&& change) {
    try {
        change();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // The change may have failed after altering the output pane. A moved revision shows that, and
    // without made_ the next refresh decodes the input whole.
    if (made_ && made_->output != output_.text().revision())
        made_.reset();
    return false;
}

void Session::tableChanged(const SubstitutionTable& before) {
    for (std::size_t b = 0; b < 256; ++b) {
        const TableEntry& entry = table_.entries[b];
        lengths_[b] = entry.size();
        breaks_[b] = static_cast<std::uint32_t>(std::count(entry.begin(), entry.end(), '\r') +
                                                std::count(entry.begin(), entry.end(), '\n'));
    }
    if (counted_)
        counts_.setLengths(lengths_);
    if (!made_)
        return;
    // An entry of a byte the input does not hold changes nothing in its decoding.
    const bool counted = counted_ == made_->input;
    // Without counts of the very input that made_ describes, no entry can be ruled out as unused,
    // so any difference drops made_.
    for (std::size_t b = 0; b < 256; ++b)
        if (table_.entries[b] != before.entries[b] && (!counted || counts_.totals()[b] != 0)) {
            made_.reset();
            return;
        }
}

void Session::countInput() {
    const PaneText& input = input_.text();
    if (counted_ == input.revision())
        return;
    counts_.count(input.bytes().front(), input.bytes().back(), lengths_);
    counted_ = input.revision();
}

std::uint64_t Session::decodedBreaks() const {
    std::uint64_t breaks = 0;
    // A byte that occurs 5 times and whose entry is CR LF adds 5 * 2 = 10. Breaks that come from
    // cutting at the width are not in the sum.
    for (std::size_t b = 0; b < 256; ++b)
        breaks += counts_.totals()[b] * breaks_[b];
    return breaks;
}

void Session::noteMade(std::uint64_t content) {
    made_ = Made{input_.text().revision(), output_.text().revision(), width_, content};
}

bool Session::refresh() {
    if (outputIsCurrent()) {
        output_.showAgain();
        return true;
    }
    return tried([this] { makeOutput(); });
}

void Session::makeOutput() {
    // Counting and decoding read the whole input, and decoding writes the whole output,
    // however much longer the entries make it.
    BusyCursor busy(input_.text().size());
    countInput();
    const std::uint64_t content = counts_.decodedSize();
    const auto width = static_cast<std::size_t>(width_);
    const std::size_t size = cutSize(content, width);
    busy.cover(size);
    // The size is known from the counts, so room for the whole output and the kernels' slack is
    // made before the first byte is written.
    output_.makeRoom(0, size + kDecodeSlack, decodedBreaks());
    const GapBuffer& input = input_.text().bytes();
    output_.rewriteTail(0, width, [&](TextMemory& text) {
        decodeText(table_, input.front(), input.back(), text);
        recutInPlace(text, 0, width);
    });
    noteMade(content);
}

bool Session::inputEdited(const TextEdit& edit) {
    // A splice is right only when this edit alone separates the input from the one the output was
    // made from, and neither the output nor the width has changed since; otherwise the whole input
    // is decoded.
    const bool follows = input_.text().revision() == edit.after && made_ &&
                         made_->input == edit.before &&
                         made_->output == output_.text().revision() && made_->width == width_;
    if (follows ? tried([&] { spliceOutput(edit); }) : refresh())
        return true;
    // The keystroke whose output cannot be made goes, and only it.
    const std::uint64_t before = input_.text().revision();
    input_.takeBackEdit();
    const PaneText& input = input_.text();
    // An unchanged revision means nothing was taken back, so counts_ and made_ need no correction.
    if (input.revision() == before)
        return false;
    const PaneText::Change& back = input.lastChange();
    const bool counted = counted_ == back.revisionBefore;
    // Cleared before the counts are touched: if the correction fails halfway, they pass for
    // unknown and the next countInput counts afresh.
    counted_.reset();
    if (counted && tried([&] {
            counts_.replaced(input.bytes().front(), input.bytes().back(), back.pos, back.removed,
                             back.inserted);
        }))
        counted_ = input.revision();
    // The input's bytes are those the output was made from again.
    if (made_ && made_->input == edit.before && back.revisionBefore == edit.after)
        made_->input = input.revision();
    return false;
}

void Session::spliceOutput(const TextEdit& edit) {
    const GapBuffer& input = input_.text().bytes();
    // The counts have to describe the edited input before the offsets below are asked for.
    if (counted_ == edit.before) {
        counts_.replaced(input.front(), input.back(), edit.pos, edit.removed, edit.inserted);
        counted_ = edit.after;
    } else {
        countInput();
    }
    // The output's bytes at..at + removed were the decoding of what the edit removed.
    const std::uint64_t at = counts_.decodedOffset(input.front(), input.back(), edit.pos);
    const std::uint64_t end =
        counts_.decodedOffset(input.front(), input.back(), edit.pos + edit.inserted);
    // What is left of the old decoding without its unchanged head and tail. Ten bytes of 2 decoded
    // bytes each make 20; replacing the one at 3 by two gives a size of 22, at 6 and end 10, so
    // removed is 20 - (22 - 10) - 6 = 2.
    const std::uint64_t removed = made_->content - (counts_.decodedSize() - end) - at;
    BusyCursor busy(end - at);
    requireRoom(end - at);
    TextMemory decoded;
    const auto [front, back] = piecesOf(input, edit.pos, edit.pos + edit.inserted);
    decodeText(table_, front, back, decoded);
    const std::string_view bytes = decoded.view();
    // Without a width the new bytes simply replace the old ones. With one, the cuts behind the
    // edit may move, so the output is rewritten from `from` to its end.
    if (width_ == 0) {
        output_.replaceBytes(at, removed, bytes);
    } else {
        const auto width = static_cast<std::size_t>(width_);
        const std::size_t from = pieceStart(at, width);
        const std::size_t size = cutSize(counts_.decodedSize(), width);
        // Should `from` lie past the new size, the unsigned difference would wrap round; the min
        // makes it 0.
        busy.cover(size - std::min(from, size), kLongMove);
        output_.makeRoom(from, size, decodedBreaks());
        output_.rewriteTail(
            from, width, [&](TextMemory& text) { spliceInPlace(text, width, at, removed, bytes); });
    }
    noteMade(counts_.decodedSize());
}

bool Session::cellEdited(int code, const AnsiText& bytes) {
    const auto at = static_cast<std::size_t>(code);
    return changeTable([&](SubstitutionTable& table) {
        table.cells[at] = bytes;
        if (code > 0)
            table.entries[at] = bytes;
    });
}

bool Session::widthChanged(int width) {
    if (width == width_)
        return refresh();
    if (!outputIsCurrent()) {
        // makeOutput cuts at width_, so the new width has to be in place before the refresh and is
        // put back if that fails.
        const int before = std::exchange(width_, width);
        if (refresh())
            return true;
        width_ = before;
        return false;
    }
    // The output's bytes stay what they are; only where they are cut moves.
    return tried([&] {
        const auto newWidth = static_cast<std::size_t>(width);
        const std::size_t size = cutSize(made_->content, newWidth);
        // The output is read as it stands and written at its new size.
        const BusyCursor busy(std::max(output_.text().size(), size));
        countInput();
        output_.makeRoom(0, size, decodedBreaks());
        output_.rewriteTail(0, newWidth, [&](TextMemory& text) {
            recutInPlace(text, static_cast<std::size_t>(width_), newWidth);
        });
        // Set only after the new cut, which needs the old width to find the present cuts, and
        // before noteMade, which records width_. A failure earlier leaves width_ as it was.
        width_ = width;
        noteMade(made_->content);
    });
}

bool Session::replaceInput(TextMemory text) {
    return tried([&] {
        BusyCursor busy(text.size());
        // Input, counts and output are built in locals, so a shortage while making them costs
        // neither pane its text.
        PaneText input;
        input.setText(std::move(text));
        const GapBuffer& bytes = input.bytes();
        ByteCounts counts;
        counts.count(bytes.front(), bytes.back(), lengths_);
        const std::uint64_t content = counts.decodedSize();
        const auto width = static_cast<std::size_t>(width_);
        const std::size_t size = cutSize(content, width);
        busy.cover(size);
        // Room past the end for typing, as the output made in place has.
        const std::size_t capacity = size + kDecodeSlack + GapBuffer::roomToGrow(size);
        requireRoom(capacity);
        // The threads that decode into the block touch its pages first, each its own part.
        TextMemory decoded;
        decoded.reserveBlock(capacity);
        decodeText(table_, bytes.front(), bytes.back(), decoded);
        recutInPlace(decoded, 0, width);
        PaneText output;
        if (width == 0 && leavesAsItIs(counts))
            output.setText(std::move(decoded), input);
        else
            output.setText(std::move(decoded), width);
        // The revisions noted below are read from the panes, so both texts must be handed over
        // first.
        input_.take(std::move(input), false);
        output_.take(std::move(output), true);
        counts_ = std::move(counts);
        counted_ = input_.text().revision();
        noteMade(content);
    });
}

bool Session::leavesAsItIs(const ByteCounts& counts) const {
    for (std::size_t b = 0; b < 256; ++b) {
        const TableEntry& entry = table_.entries[b];
        // A byte the input lacks may have any entry. The size is tested first, so entry[0] is not
        // read from an empty one.
        if (counts.totals()[b] != 0 && (entry.size() != 1 || entry[0] != static_cast<char>(b)))
            return false;
    }
    return true;
}

void Session::showInOutput(AnsiText text) {
    // made_ stays: outputIsCurrent compares it with the pane's revision, so a text under a new
    // revision does not pass for the decoding.
    output_.showBytes(std::move(text));
}

void Session::setTable(SubstitutionTable table) {
    const SubstitutionTable before = std::exchange(table_, std::move(table));
    // Drops made_ where an entry in use changed; the output pane keeps its old text until a
    // refresh.
    tableChanged(before);
}

} // namespace vexlora::ui
