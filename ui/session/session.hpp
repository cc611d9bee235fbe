#pragma once
// The program's data: the table, and what the output pane shows of the input. Every
// change to the input, the table or the width comes here with what it changed, and
// the output follows by as little work as the change needs: a keystroke decodes its
// own bytes, a cell edit decodes the input once, a new width cuts the output anew
// where it stands, and a change that leaves the output as it is decodes nothing.

#include "ui/loop/event.hpp"

#include "core/decode/byte_counts.hpp"
#include "core/memory/text_memory.hpp"
#include "core/table/table.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace vexlora::ui {

class TextPane;

class Session {
  public:
    // The table starts as the Identity set, the width at 0.
    Session(TextPane& input, TextPane& output);

    [[nodiscard]] const SubstitutionTable& table() const { return table_; }
    [[nodiscard]] int width() const { return width_; }
    // Whether the output pane shows the decoding of the input at the width.
    [[nodiscard]] bool outputIsCurrent() const;

    // Each brings the output up to a change, and returns false when memory runs
    // short: the change is then taken back (the input's edit, the cell's text, the
    // width, the table) and both panes are as they were.
    //
    // A refresh with nothing changed decodes nothing, but does what a refresh shows:
    // the output's selection goes and its caret moves to the start, the first visible
    // line stays, and a text put there otherwise (a capitalisation, typing) is replaced.
    [[nodiscard]] bool refresh();
    [[nodiscard]] bool inputEdited(const TextEdit& edit);
    // Cell 0 changes the cell, not entry 0.
    [[nodiscard]] bool cellEdited(int code, const AnsiText& bytes);
    [[nodiscard]] bool widthChanged(int width);
    template <typename Change> [[nodiscard]] bool changeTable(Change&& change) {
        SubstitutionTable before = table_;
        change(table_);
        tableChanged(before);
        if (refresh())
            return true;
        std::swap(table_, before);
        tableChanged(before);
        return false;
    }
    // A new input (a file loaded, the input split) and its output, both or neither.
    [[nodiscard]] bool replaceInput(TextMemory text);

    // Shows a text in the output pane that is not the input's decoding (a
    // capitalisation), until the next refresh.
    void showInOutput(AnsiText text);
    // A table read from a file, whose refresh is left to the next notification.
    void setTable(SubstitutionTable table);

  private:
    // What the output pane holds: the decoding of the input's revision `input`, cut
    // at `width`, `content` bytes before the cutting, as the output's revision `output`.
    struct Made {
        std::uint64_t input = 0;
        std::uint64_t output = 0;
        int width = 0;
        std::uint64_t content = 0;
    };

    // After the table changed from `before`: the lengths and the counts follow, and
    // the output is no longer the decoding where an entry that the input uses changed.
    void tableChanged(const SubstitutionTable& before);
    // The byte counts of the input as it is now.
    void countInput();
    // Whether the table gives every byte that `counts` holds as itself.
    [[nodiscard]] bool leavesAsItIs(const ByteCounts& counts) const;
    // The CR and LF bytes of the input's decoding.
    [[nodiscard]] std::uint64_t decodedBreaks() const;
    // Decodes the input whole into the output pane's own memory.
    void makeOutput();
    void spliceOutput(const TextEdit& edit);
    void noteMade(std::uint64_t content);
    // Runs `change`; on a lack of memory returns false, having forgotten the output
    // where the output pane lost it.
    template <typename Change> [[nodiscard]] bool tried(Change&& change);

    TextPane& input_;
    TextPane& output_;
    SubstitutionTable table_ = identityTable();
    EntryLengths lengths_{};
    // The CR and LF bytes of each entry.
    std::array<std::uint32_t, 256> breaks_{};
    int width_ = 0;
    ByteCounts counts_;
    // The input revision the counts are of.
    std::optional<std::uint64_t> counted_;
    std::optional<Made> made_;
};

} // namespace vexlora::ui
