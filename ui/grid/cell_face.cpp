#include "ui/grid/cell_face.hpp"

#include <QByteArray>
#include <QString>

#include <QtEndian>

#include <algorithm>

namespace vexlora::ui {
namespace {

// Hinting moves an advance by less than this many pixels.
constexpr qreal kHintingSpare = 2;

[[nodiscard]] quint16 bigEndianAt(const QByteArray& table, qsizetype offset) {
    return qFromBigEndian<quint16>(table.constData() + offset);
}

} // namespace

CellFace::CellFace(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    if (!raw_.isValid() || raw_.unitsPerEm() <= 0)
        return;
    // hhea gives the number of advances in hmtx; the glyphs after them share the last.
    const QByteArray header = raw_.fontTable("hhea");
    const QByteArray metrics = raw_.fontTable("hmtx");
    if (header.size() < 36)
        return;
    const quint16 count = bigEndianAt(header, 34);
    if (count == 0 || metrics.size() < 4 * qsizetype{count})
        return;
    advances_.resize(count);
    for (quint16 glyph = 0; glyph < count; ++glyph)
        advances_[glyph] = bigEndianAt(metrics, 4 * qsizetype{glyph});
    // A stretched font is drawn wider or narrower by its stretch; the table knows nothing of it.
    const int stretch = font.stretch();
    const qreal widening = stretch > 0 ? stretch / 100.0 : 1.0;
    pixelsPerUnit_ = widening * raw_.pixelSize() / raw_.unitsPerEm();
}

quint32 CellFace::plainGlyph(const QString& shown, qreal room) const {
    if (shown.size() != 1 || advances_.empty())
        return 0;
    const quint32 glyph = raw_.glyphIndexesForString(shown).value(0);
    if (glyph == 0)
        return 0;
    const quint16 units = advances_[std::min<std::size_t>(glyph, advances_.size() - 1)];
    return units * pixelsPerUnit_ + kHintingSpare <= room ? glyph : 0;
}

} // namespace vexlora::ui
