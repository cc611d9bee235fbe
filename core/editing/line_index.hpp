#pragma once
// Where the displayed lines of a pane's text start. A line ends at a CR LF pair, a
// lone LF or a lone CR, so Windows, Unix and old Mac files all read as lines; the
// bytes themselves are never changed for it.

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

    // Indexes the whole text. Throws (std::bad_alloc, std::length_error) and
    // changes nothing when the index cannot be built.
    void rebuild(const GapBuffer& text);
    // Follows text.replace(pos, removed, <inserted bytes>), `text` being the new text,
    // which the caller keeps within kMaxTextSize. Throws and changes nothing when
    // memory runs out.
    void replaced(const GapBuffer& text, std::size_t pos, std::size_t removed,
                  std::size_t inserted);

    [[nodiscard]] std::size_t lineCount() const { return starts_.size(); }
    [[nodiscard]] std::size_t lineStart(std::size_t line) const {
        return line < stepFrom_ ? starts_[line] : static_cast<std::uint32_t>(starts_[line] + step_);
    }
    // An upper bound of the longest line's length in bytes: the most bytes from
    // one line's start to the next one's, its break included.
    [[nodiscard]] std::size_t longestLine(std::size_t textSize) const;
    // The line holding pos: the last one starting at or before it.
    [[nodiscard]] std::size_t lineOf(std::size_t pos) const;

  private:
    // Makes every entry below `index` hold its true value.
    void moveStep(std::size_t index);

    // starts_[0] is always 0. Entries from stepFrom_ on lack `step_`: an edit shifts
    // the lines after it by changing step_ alone, and the next edit elsewhere pays
    // only for the lines between the two.
    std::vector<std::uint32_t> starts_{0};
    std::size_t stepFrom_ = 1;
    std::uint32_t step_ = 0;
};

// Whether a line starts at pos (1 <= pos <= text.size()): the byte before it ends a line.
[[nodiscard]] bool startsLine(const GapBuffer& text, std::size_t pos);

} // namespace vexlora
