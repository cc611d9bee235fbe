#pragma once
// Where the displayed lines of a pane's text start. A line ends at a CR LF pair, a
// lone LF or a lone CR, so Windows, Unix and old Mac files all read as lines; the
// bytes themselves are never changed for it.
//
// A text that wrapLines cut at a width has lines of a known length: the index of
// such a text keeps entries only for the breaks of the text that was cut, and
// knows the lines of the cutting from their length.

#include "core/editing/gap_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexlora {

class LineIndex {
  public:
    // Line starts are kept in 32 bits: a longer text is refused with std::length_error.
    static constexpr std::size_t kMaxTextSize = 0xFFFFFFFEu;

    LineIndex() = default;

    // Indexes the whole text, one that wrapLines cut at `wrapWidth` where that is
    // above 0. Throws (std::bad_alloc, std::length_error) and changes nothing when
    // the index cannot be built.
    void rebuild(const GapBuffer& text, std::size_t wrapWidth = 0);
    // Follows text.replace(pos, removed, <inserted bytes>), `text` being the new text,
    // which the caller keeps within kMaxTextSize. The index of a cut text first takes
    // an entry for every line, as the edit leaves it cut no more. Throws and changes
    // nothing when memory runs out.
    void replaced(const GapBuffer& text, std::size_t pos, std::size_t removed,
                  std::size_t inserted);
    // Throws std::bad_alloc where the system has no room for tailReplaced(text, from,
    // ...) to follow a text that holds at most `breaks` CR and LF bytes from `from` on.
    void checkTailRoom(std::size_t from, std::size_t breaks) const;
    // Follows a rewrite of the text from `from` on, into one that wrapLines cut at
    // `wrapWidth` (0: one not cut). `from` is 0, or the start of a line that the
    // rewrite kept, the width being the one the text had (for a cut text, the start
    // of a piece of the cutting). The index keeps its memory where the new lines fit
    // in it, as they mostly do; where they do not and memory runs out after
    // checkTailRoom, it throws and holds the lines up to `from` alone.
    void tailReplaced(const GapBuffer& text, std::size_t from, std::size_t wrapWidth);

    // The width the text was cut at, 0 for a text not cut.
    [[nodiscard]] std::size_t wrapWidth() const { return period_ == 0 ? 0 : period_ - 2; }
    [[nodiscard]] std::size_t lineCount() const {
        return period_ == 0 ? starts_.size() : 1 + starts_.size() + pieces();
    }
    [[nodiscard]] std::size_t lineStart(std::size_t line) const {
        return period_ == 0 ? entry(line) : cutLineStart(line);
    }
    // An upper bound of the longest line's length in bytes: the most bytes from
    // one line's start to the next one's, its break included.
    [[nodiscard]] std::size_t longestLine(std::size_t textSize) const;
    // The line holding pos: the last one starting at or before it.
    [[nodiscard]] std::size_t lineOf(std::size_t pos) const;

  private:
    [[nodiscard]] std::size_t entry(std::size_t index) const {
        return index < stepFrom_ ? starts_[index]
                                 : static_cast<std::uint32_t>(starts_[index] + step_);
    }
    // Makes every entry below `index` hold its true value.
    void moveStep(std::size_t index);
    // Of a cut text: the pieces of the cutting, the starts that their ends make at or
    // before pos, and a line's start.
    [[nodiscard]] std::size_t pieces() const { return (size_ + period_ - 1) / period_; }
    [[nodiscard]] std::size_t cutStartsUpTo(std::size_t pos) const {
        return pos >= size_ ? pieces() : pos / period_;
    }
    [[nodiscard]] std::size_t cutLineStart(std::size_t line) const;
    // The entries for the lines that start at or before `from`, a line's start.
    [[nodiscard]] std::size_t entriesKeptAt(std::size_t from) const;
    // Gives the index of a cut text an entry for every line.
    void spellOut();

    // Not cut (period_ 0): an entry for every line, starts_[0] always 0. Entries
    // from stepFrom_ on lack `step_`: an edit shifts the lines after it by changing
    // step_ alone, and the next edit elsewhere pays only for the lines between the two.
    // Cut at width period_ - 2: entries for the breaks of the text that was cut alone.
    std::vector<std::uint32_t> starts_{0};
    std::size_t stepFrom_ = 1;
    std::uint32_t step_ = 0;
    std::size_t period_ = 0;
    std::size_t size_ = 0;
};

} // namespace vexlora
