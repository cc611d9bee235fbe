#include "core/decode/cut_in_place.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vexlora {
namespace {

constexpr std::size_t kNoEnd = std::numeric_limits<std::size_t>::max();
// Widths below this make runs too short for a call to move each.
constexpr std::size_t kNarrow = 16;

// Makes a text `size` bytes long, its memory grown first where it must grow.
void resize(TextMemory& text, std::size_t size) {
    if (size > text.capacity())
        text.reserveBlock(size);
    text.setSize(size);
}

// Where the content bytes of a text cut at `width` stand.
struct Layout {
    std::size_t width;

    [[nodiscard]] std::size_t at(std::size_t content) const {
        return width == 0 ? content : content + 2 * (content / width);
    }
    // How many content bytes from `content` on stand together, up to the piece's end.
    [[nodiscard]] std::size_t runFrom(std::size_t content) const {
        return width == 0 ? kNoEnd : width - content % width;
    }
};

// A place in a text as a layout lays it out, stepped along a piece at a time without
// dividing: `at` is where the content byte stands, `left` how many content bytes
// stand together from it on (forward) or before it (backward).
struct Cursor {
    Cursor(Layout layout, std::size_t content, bool backward)
        : width(layout.width), at(layout.at(content)),
          left(layout.width == 0 ? kNoEnd
               : backward        ? (content + layout.width - 1) % layout.width + 1
                                 : layout.width - content % layout.width) {
        // Backward, a cursor stands just after the byte before `content`.
        if (backward && layout.width != 0 && content % layout.width == 0 && content > 0)
            at -= 2;
    }
    void forward(std::size_t run) {
        at += run;
        left -= run;
        if (left == 0) {
            at += 2;
            left = width;
        }
    }
    void backward(std::size_t run) {
        at -= run;
        left -= run;
        if (left == 0) {
            at -= 2;
            left = width;
        }
    }

    std::size_t width;
    std::size_t at;
    std::size_t left;
};

// Copies a run within the text; short ones byte by byte, which a narrow width makes many of.
void moveRun(char* data, std::size_t to, std::size_t from, std::size_t length) {
    if (length > 16) {
        std::memmove(data + to, data + from, length);
    } else if (to < from) {
        for (std::size_t i = 0; i < length; ++i)
            data[to + i] = data[from + i];
    } else {
        for (std::size_t i = length; i > 0; --i)
            data[to + i - 1] = data[from + i - 1];
    }
}

// Moves content bytes first..end, standing as `from` lays them out, to content
// offsets `shift` further on as `to` lays them out. Every byte moves the same way
// (`up`: to a place no lower than its own), so the runs are taken from that end and
// none is overwritten before it moved.
void moveContent(char* data, Layout from, Layout to, std::size_t first, std::size_t end,
                 std::ptrdiff_t shift, bool up) {
    const auto shifted = [shift](std::size_t content) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(content) + shift);
    };
    if (up) {
        Cursor source(from, end, true);
        Cursor target(to, shifted(end), true);
        for (std::size_t left = end - first; left > 0;) {
            const std::size_t run = std::min({source.left, target.left, left});
            moveRun(data, target.at - run, source.at - run, run);
            source.backward(run);
            target.backward(run);
            left -= run;
        }
        return;
    }
    Cursor source(from, first, false);
    Cursor target(to, shifted(first), false);
    for (std::size_t left = end - first; left > 0;) {
        const std::size_t run = std::min({source.left, target.left, left});
        moveRun(data, target.at, source.at, run);
        source.forward(run);
        target.forward(run);
        left -= run;
    }
}

// The same for a text not cut being cut at a narrow width, and for one cut at a narrow
// width joined again, which make the most runs there are: a piece at a time, from the
// end or from the start, its bytes moved one by one, its CR LF put in or passed over.
void cutNarrowFromTheEnd(char* data, std::size_t content, std::size_t width) {
    const char* source = data + content;
    char* target = data + cutSize(content, width);
    std::size_t piece = content % width == 0 ? width : content % width;
    for (std::size_t left = content; left > 0; left -= piece, piece = width) {
        *--target = '\n';
        *--target = '\r';
        for (std::size_t i = 0; i < piece; ++i)
            *--target = *--source;
    }
}

// Puts `bytes` at content offset `at` as `layout` lays it out.
void writeContent(char* data, Layout layout, std::size_t at, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t run = std::min(layout.runFrom(at), bytes.size());
        std::memcpy(data + layout.at(at), bytes.data(), run);
        at += run;
        bytes.remove_prefix(run);
    }
}

// Ends every piece from the one holding content offset `from` on with CR LF.
void writeBreaks(char* data, Layout layout, std::size_t from, std::size_t content) {
    const std::size_t width = layout.width;
    if (width == 0 || content == 0)
        return;
    // A cut at the very end still ends the piece before it.
    from = std::min(from, content - 1);
    const std::size_t pieces = (content + width - 1) / width;
    std::size_t at = from / width * (width + 2) + width;
    for (std::size_t piece = from / width; piece + 1 < pieces; ++piece, at += width + 2) {
        data[at] = '\r';
        data[at + 1] = '\n';
    }
    // The last piece, which may be shorter.
    at = layout.at(content - 1) + 1;
    data[at] = '\r';
    data[at + 1] = '\n';
}

void joinNarrowFromTheStart(char* data, std::size_t content, std::size_t width) {
    const char* source = data;
    char* target = data;
    for (std::size_t left = content; left > 0;) {
        const std::size_t piece = std::min(left, width);
        for (std::size_t i = 0; i < piece; ++i)
            *target++ = *source++;
        source += 2;
        left -= piece;
    }
}

} // namespace

std::size_t cutSize(std::size_t content, std::size_t width) {
    return width == 0 ? content : content + 2 * ((content + width - 1) / width);
}

std::size_t contentSize(std::size_t size, std::size_t width) {
    return width == 0 ? size : size - 2 * ((size + width + 1) / (width + 2));
}

void recutInPlace(TextMemory& text, std::size_t width, std::size_t newWidth) {
    if (width == newWidth)
        return;
    const std::size_t content = contentSize(text.size(), width);
    const std::size_t size = cutSize(content, newWidth);
    // A narrower cut puts every byte at a place no lower than its own.
    const bool up = newWidth != 0 && (width == 0 || newWidth < width);
    if (up)
        resize(text, size);
    if (width == 0 && newWidth < kNarrow) {
        cutNarrowFromTheEnd(text.data(), content, newWidth);
        return;
    }
    if (newWidth == 0 && width < kNarrow) {
        joinNarrowFromTheStart(text.data(), content, width);
        text.setSize(size);
        return;
    }
    moveContent(text.data(), Layout{width}, Layout{newWidth}, 0, content, 0, up);
    writeBreaks(text.data(), Layout{newWidth}, 0, content);
    text.setSize(size);
}

std::size_t pieceStart(std::size_t at, std::size_t width) {
    return at / width * (width + 2);
}

void spliceInPlace(TextMemory& text, std::size_t width, std::size_t at, std::size_t removed,
                   std::string_view inserted) {
    const Layout layout{width};
    const std::size_t content = contentSize(text.size(), width);
    const std::size_t newContent = content - removed + inserted.size();
    const std::size_t size = cutSize(newContent, width);
    const bool up = inserted.size() > removed;
    if (up)
        resize(text, size);
    // The bytes after the removed ones move by the difference; the lines from the
    // one holding `at` on change.
    const auto shift =
        static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(removed);
    if (shift != 0)
        moveContent(text.data(), layout, layout, at + removed, content, shift, up);
    writeContent(text.data(), layout, at, inserted);
    if (shift != 0)
        writeBreaks(text.data(), layout, at, newContent);
    text.setSize(size);
}

} // namespace vexlora
