#pragma once
// How a single-line field looks, kept in one place: the field draws itself with
// it, and the cell grid draws the cells that its editor is not on the same way.

#include <QFont>
#include <QPalette>

class QPainter;
class QRect;
class QString;
class QWidget;

namespace vexlora::ui {

// A line edit keeps this much room on each side of its text, inside its frame.
inline constexpr int kLineEditMargin = 2;
// The field's text margins, which give most of that room back: a 20-pixel cell
// shows three characters only without it. The field draws a one-pixel frame and
// starts its text inside it.
inline constexpr int kFieldTextMargin = 1 - kLineEditMargin;

// The pixels a field `width` wide gives its text: what lies between the frame and
// one column kept free for the caret.
[[nodiscard]] constexpr int textRoom(int width) {
    return width - 3;
}
// `base`, narrowed (down to half its width) when a text of up to three characters
// would not fit a field `width` pixels wide; a longer text scrolls instead.
[[nodiscard]] QFont fittedFont(const QFont& base, const QString& shown, int width);
// The field's background, as the style draws a frameless line edit's panel.
void drawFieldPanel(QPainter& painter, const QWidget& field, const QRect& rect,
                    const QPalette& colours);
// The field's frame: a line round its edge, in the highlight colour while it has the focus.
void drawFieldFrame(QPainter& painter, const QRect& rect, const QPalette& colours, bool focused);
// White on blue, the colours of the cell of the byte at the input caret.
[[nodiscard]] QPalette highlightedColours(QPalette colours);

} // namespace vexlora::ui
