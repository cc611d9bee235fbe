#pragma once
// Finding where the lines of a text start: after an LF, and after a CR that no LF
// follows. Large texts are searched on several threads.

#include "core/editing/gap_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexlora {

// Appends to `starts`, in order, every position in (from, to] at which a line of
// `text` starts. With `period` above 0 the text is one cut into lines of period - 2
// bytes, each followed by CR LF (as wrapLines cuts it), and the starts the cutting
// made are left out: only those of the breaks in the text that was cut remain.
// Throws std::bad_alloc and leaves `starts` as it was when memory runs short; where
// `starts` has room for what it finds, it takes no more than the threads' own.
void appendLineStarts(const GapBuffer& text, std::size_t from, std::size_t to, std::size_t period,
                      std::vector<std::uint32_t>& starts);

// Whether a line starts at pos (1 <= pos <= text.size()): the byte before it ends a line.
[[nodiscard]] bool startsLine(const GapBuffer& text, std::size_t pos);

} // namespace vexlora
