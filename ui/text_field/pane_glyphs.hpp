#pragma once
// How a pane draws its bytes. The pane font is monospaced, so every byte takes one
// column (a TAB up to the next stop) and a line's visible columns are found by
// arithmetic; each byte's glyph is looked up once, and control bytes, which a font
// draws faintly if at all, are drawn as marks of the pane's own: their hex code on
// a tinted cell.

#include <QColor>
#include <QFont>
#include <QRawFont>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class QPainter;

namespace vexlora::ui {

// The font both panes use: "Courier" at 8 points, the best-drawn Courier face Debian has.
[[nodiscard]] QFont paneFont(int dotsPerInchY);

struct LineColours {
    QColor text;
    QColor selectedText;
    QColor selection;
    QColor mark;
    QColor markText;
};

// One visible piece of a line: its bytes from `firstColumn` on, and which of them are selected.
struct LinePiece {
    std::string_view bytes;
    std::size_t firstColumn = 0;
    std::size_t selectedFrom = 0;
    std::size_t selectedTo = 0;
    // Whether the selection goes on past the line's end, over its break.
    bool breakSelected = false;
};

class PaneGlyphs {
  public:
    explicit PaneGlyphs(const QFont& font);

    [[nodiscard]] const QFont& font() const { return font_; }
    [[nodiscard]] qreal columnWidth() const { return columnWidth_; }
    [[nodiscard]] int lineHeight() const { return lineHeight_; }

    // Draws the piece with column 0 at x and the line's top at top.
    void draw(QPainter& painter, const LinePiece& piece, qreal x, qreal top,
              const LineColours& colours) const;

    // Whether a byte is drawn as a mark rather than a glyph.
    [[nodiscard]] static bool isMarked(unsigned char byte);

  private:
    void drawMark(QPainter& painter, unsigned char byte, qreal x, qreal top, bool selected,
                  const LineColours& colours) const;
    void drawFallback(QPainter& painter, unsigned char byte, qreal x, qreal top) const;

    QFont font_;
    QRawFont raw_;
    qreal columnWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    // The pane font's glyph of every byte; 0 where the font has none and another
    // font draws the character, centred in its column.
    std::array<std::uint32_t, 256> glyphs_{};
};

} // namespace vexlora::ui
