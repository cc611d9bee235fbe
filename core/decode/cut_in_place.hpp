#pragma once
// A text as wrapLines cuts it (pieces of `width` bytes, each followed by CR LF; width
// 0 for a text not cut), changed where it stands: its bytes move within its own
// memory at memory speed, with no second copy of the text.

#include "core/memory/text_memory.hpp"

#include <cstddef>
#include <string_view>

namespace vexlora {

// The size of `content` bytes cut at `width`, and the content of a text of `size`
// bytes that was.
[[nodiscard]] std::size_t cutSize(std::size_t content, std::size_t width);
[[nodiscard]] std::size_t contentSize(std::size_t size, std::size_t width);

// Where, in a text cut at `width` (above 0), the piece holding content offset `at` starts.
[[nodiscard]] std::size_t pieceStart(std::size_t at, std::size_t width);

// Cuts the content of `text`, cut at `width`, at `newWidth` instead. Makes room
// first: throws std::bad_alloc, the text as it was, when it cannot.
void recutInPlace(TextMemory& text, std::size_t width, std::size_t newWidth);

// In the content of `text`, cut at `width` (above 0), the `removed` bytes at content
// offset `at` become `inserted`, which may not point into the text, and what follows
// is cut anew. Makes room first: throws std::bad_alloc, the text as it was, when it
// cannot. Nothing changes before pieceStart(at, width).
void spliceInPlace(TextMemory& text, std::size_t width, std::size_t at, std::size_t removed,
                   std::string_view inserted);

} // namespace vexlora
