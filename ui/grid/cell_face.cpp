#include "ui/grid/cell_face.hpp"

#include <QString>

namespace vexlora::ui {
namespace {

// Hinting moves an advance by less than this many pixels.
constexpr qreal kHintingSpare = 2;

} // namespace

CellFace::CellFace(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {}

quint32 CellFace::plainGlyph(const QString& shown, qreal room) const {
    if (shown.size() != 1 || !raw_.isValid())
        return 0;
    const quint32 glyph = raw_.glyphIndexesForString(shown).value(0);
    if (glyph == 0)
        return 0;
    // The design advance, unhinted: hence the spare room asked for.
    const QList<QPointF> advances =
        raw_.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    return !advances.isEmpty() && advances.front().x() + kHintingSpare <= room ? glyph : 0;
}

} // namespace vexlora::ui
