#pragma once
// The cell font's own glyphs. Most cells show one character of that font, far
// narrower than the cell: such a cell is drawn straight from its glyph. Laying the
// text out and measuring it would first load the glyph hinted for its advance and
// then again to draw it, which made up a third of the window's first paint.

#include <QFont>
#include <QRawFont>

class QString;

namespace vexlora::ui {

class CellFace {
  public:
    explicit CellFace(const QFont& font);

    [[nodiscard]] const QFont& font() const { return font_; }
    [[nodiscard]] const QRawFont& raw() const { return raw_; }
    // The glyph of `shown` when it is one character of the font that fits `room`
    // pixels with room to spare, so that measuring it could not narrow it; 0 when
    // the text has to be laid out and measured.
    [[nodiscard]] quint32 plainGlyph(const QString& shown, qreal room) const;

  private:
    QFont font_;
    QRawFont raw_;
};

} // namespace vexlora::ui
