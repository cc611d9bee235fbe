/*
 * Converts between lines and columns and the pixels of the text area, and works out how far the
 * scroll bars reach and where they must stand to show a given place. Each method computes from the
 * struct's fields alone and changes none of them; the caller applies the result. The divisions
 * rely on columnWidth and lineHeight being above zero.
 */
#include "ui/text_field/pane_layout.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vexlora::ui {
namespace {

[[nodiscard]] int clampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

// A line that grows as the user types changes the scroll bar only every so many columns.
constexpr std::size_t kColumnsPerStep = 16;

} // namespace

int PaneLayout::visibleLines() const {
    return std::max(1, (area.height() - kTopMargin) / lineHeight);
}

qreal PaneLayout::columnX(std::size_t column) const {
    return kLeftMargin - scrolledX + static_cast<qreal>(column) * columnWidth;
}

int PaneLayout::lineTop(std::size_t line) const {
    // The row is held between -1 and one past the partly shown row before it is multiplied, so a
    // line far away in a huge text cannot overflow the int.
    const long row = line < firstLine
                         ? -1
                         : std::min<long>(static_cast<long>(line - firstLine), visibleLines() + 1);
    return kTopMargin + static_cast<int>(row) * lineHeight;
}

std::size_t PaneLayout::lineAt(int y, std::size_t lineCount) const {
    // Rounded down, not towards zero, so that a point above the area gives a line before the
    // first: with rows of 13, y = -5 gives row -1, where integer division would give 0.
    const auto row =
        static_cast<long>(std::floor(static_cast<double>(y - kTopMargin) / lineHeight));
    // lineCount must be at least 1, or the clamp's bounds would cross.
    const long line =
        std::clamp<long>(static_cast<long>(firstLine) + row, 0, static_cast<long>(lineCount) - 1);
    return static_cast<std::size_t>(line);
}

std::size_t PaneLayout::columnAt(int x) const {
    // With columns of 7 and no scroll, x = 20 is 17 / 7 = 2.4 and gives boundary 2, while x = 21
    // gives 2.6 and so 3.
    const qreal fromStart = x - kLeftMargin + scrolledX;
    return static_cast<std::size_t>(std::max<qreal>(0, std::round(fromStart / columnWidth)));
}

std::pair<std::size_t, std::size_t> PaneLayout::visibleColumns() const {
    const auto first = static_cast<std::size_t>(std::max(0, scrolledX) / columnWidth);
    const auto last = static_cast<std::size_t>((scrolledX + area.width()) / columnWidth) + 1;
    return {first, last};
}

QRect PaneLayout::cellRect(std::size_t line, std::size_t column) const {
    const int x = static_cast<int>(std::floor(columnX(column)));
    return {x, lineTop(line), static_cast<int>(std::ceil(columnWidth)), lineHeight};
}

QRect PaneLayout::caretRect(std::size_t line, std::size_t column) const {
    const QRect cell = cellRect(line, column);
    // One pixel to either side of the caret's own, which sits at the cell's left edge.
    return {cell.left() - 1, cell.top(), 3, cell.height()};
}

QRect PaneLayout::rowsRect(std::size_t first, std::size_t last) const {
    // One row more than the whole ones, for the line cut off at the bottom. It also caps a `last`
    // given as the largest size_t, meaning everything below.
    const auto rows = static_cast<std::size_t>(visibleLines()) + 1;
    if (last < firstLine || first > firstLine + rows)
        return {};
    const int from = static_cast<int>(std::max(first, firstLine) - firstLine);
    const int to = static_cast<int>(std::min(last, firstLine + rows) - firstLine);
    return {0, kTopMargin + from * lineHeight, area.width(), (to - from + 1) * lineHeight};
}

int PaneLayout::verticalMaximum(std::size_t lineCount) const {
    return std::max(0, clampToInt(lineCount) - visibleLines());
}

int PaneLayout::horizontalMaximum(std::size_t widestColumns) const {
    // Always more than the widest line, which leaves a column for the caret at its end: 15 columns
    // become 16, and 16 become 32.
    const std::size_t columns =
        (widestColumns + kColumnsPerStep) / kColumnsPerStep * kColumnsPerStep;
    const qreal width = static_cast<qreal>(columns) * columnWidth + kLeftMargin;
    return std::max(0, static_cast<int>(std::min<qreal>(std::ceil(width) - area.width(), INT_MAX)));
}

int PaneLayout::horizontalStep() const {
    return std::max(1, static_cast<int>(columnWidth));
}

std::size_t PaneLayout::firstLineShowing(std::size_t line) const {
    const auto rows = static_cast<std::size_t>(visibleLines());
    if (line < firstLine)
        return line;
    if (line >= firstLine + rows)
        return line - rows + 1;
    return firstLine;
}

int PaneLayout::scrolledXShowing(std::size_t column) const {
    // A caret that leaves the area brings a quarter of it back into view beside it.
    const qreal x = static_cast<qreal>(column) * columnWidth;
    const int room = area.width() - kLeftMargin - static_cast<int>(columnWidth);
    // The result can be negative near the line's start; the scroll bar that takes it stops at its
    // minimum.
    if (x < scrolledX)
        return static_cast<int>(x) - room / 4;
    if (x > scrolledX + room)
        return static_cast<int>(x) - room + room / 4;
    return scrolledX;
}

} // namespace vexlora::ui
