#pragma once
// Where a pane draws its lines and columns, worked out from the size of a
// character's cell, the text area and the scroll position alone: the pixel
// arithmetic of a pane, with no widget behind it. Lines and columns count from 0;
// points are in the text area's coordinates.

#include <QRect>
#include <QSize>

#include <cstddef>
#include <utility>

namespace vexlora::ui {

struct PaneLayout {
    // Room between the frame and the text, as a text field leaves it.
    static constexpr int kLeftMargin = 3;
    static constexpr int kTopMargin = 1;

    qreal columnWidth = 1;
    int lineHeight = 1;
    QSize area;
    // The line at the top and the pixels scrolled to the right.
    std::size_t firstLine = 0;
    int scrolledX = 0;

    // How many whole lines the area shows, at least one.
    [[nodiscard]] int visibleLines() const;
    // The left edge of a column.
    [[nodiscard]] qreal columnX(std::size_t column) const;
    // The top of a line; a line far out of view is drawn one row beyond the edge.
    [[nodiscard]] int lineTop(std::size_t line) const;
    // The line at y, among `lineCount` lines.
    [[nodiscard]] std::size_t lineAt(int y, std::size_t lineCount) const;
    // The column boundary nearest to x.
    [[nodiscard]] std::size_t columnAt(int x) const;
    // The first and the last column of which some part shows.
    [[nodiscard]] std::pair<std::size_t, std::size_t> visibleColumns() const;
    // The cell of the character at a line and column, and the caret before it.
    [[nodiscard]] QRect cellRect(std::size_t line, std::size_t column) const;
    [[nodiscard]] QRect caretRect(std::size_t line, std::size_t column) const;
    // The rows of lines first..last as far as they are in view; empty when none is.
    [[nodiscard]] QRect rowsRect(std::size_t first, std::size_t last) const;

    // The scroll bars' reach: lines beyond the first page, pixels beyond the area's
    // width for the widest line with room for the caret after it.
    [[nodiscard]] int verticalMaximum(std::size_t lineCount) const;
    [[nodiscard]] int horizontalMaximum(std::size_t widestColumns) const;
    [[nodiscard]] int horizontalStep() const;
    // The first line and the scroll to the right that bring a line and column into
    // view, moving as little as the pane does.
    [[nodiscard]] std::size_t firstLineShowing(std::size_t line) const;
    [[nodiscard]] int scrolledXShowing(std::size_t column) const;
};

} // namespace vexlora::ui
