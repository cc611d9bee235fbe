/*
 * Draws one piece of a line of bytes onto a painter, and picks and measures the font for it. The
 * constructor settles the cell size and a table of glyph indexes for all 256 byte values, so
 * drawing needs no lookup in the font for a byte with a glyph there. Drawing then goes in layers:
 * the selection's fill, next the marks and fallback characters as the bytes are walked, and last
 * the glyphs gathered on the way, in at most two runs. Nothing changes after construction, so
 * another font needs a new object.
 */
#include "ui/text_field/pane_glyphs.hpp"

#include "ui/text_field/ansi_qstring.hpp"

#include "core/editing/pane_text.hpp"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace vexlora::ui {
namespace {

// Hex digits three pixels wide and five high, a row to three bits, top row first.
constexpr std::array<std::uint16_t, 16> kDigitRows = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b010'101'111'101'101, 0b110'101'110'101'110,
    0b011'100'100'100'011, 0b110'101'101'101'110, 0b111'100'110'100'111, 0b111'100'110'100'100,
};

} // namespace

QFont paneFont(int dotsPerInchY) {
    // Liberation Mono has the metrics of Courier New and is drawn well at small
    // sizes; the others follow where it is missing.
    QFont font(QStringLiteral("Liberation Mono"));
    // The families are tried in this order; the style hint below steers the choice if none of them
    // is installed.
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                      QStringLiteral("Courier"), QStringLiteral("FreeMono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // 8 points, rounded as the platform's MulDiv does: 11 pixels at 96 dpi.
    font.setPixelSize((8 * dotsPerInchY + 36) / 72);
    font.setWeight(QFont::Normal);
    return font;
}

// A TAB is left out because it is laid out as blank columns. The constructor and draw() both ask
// here, so a byte marked in one is marked in the other.
bool PaneGlyphs::isMarked(unsigned char byte) {
    return (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98;
}

PaneGlyphs::PaneGlyphs(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    const QFontMetricsF metrics(font);
    // At least one pixel each, because the layout divides by both sizes. The line height is
    // rounded up to whole pixels, so that rows stack without fractions.
    columnWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    QString characters;
    for (int byte = 0; byte < 256; ++byte)
        characters += QChar(characterOf(static_cast<unsigned char>(byte)));
    // One UTF-16 unit per byte value makes the index in the string the byte itself. A font that
    // failed to load gives 256 zeros, which sends every unmarked byte other than space and TAB to
    // the fallback.
    const QList<quint32> found =
        raw_.isValid() ? raw_.glyphIndexesForString(characters) : QList<quint32>(256, 0);
    for (int byte = 0; byte < 256; ++byte) {
        // The size is checked before found[byte] is read, since the table only holds if there is
        // one glyph for each character. Marked bytes get 0 as well, but draw() tests for them
        // first, so that 0 never leads to the fallback.
        const bool drawable = !isMarked(static_cast<unsigned char>(byte)) && found.size() == 256 &&
                              raw_.supportsCharacter(characters[byte]);
        glyphs_[static_cast<std::size_t>(byte)] = drawable ? found[byte] : 0;
    }
}

// x is the left edge of the line's column 0, even when the piece begins further right; the piece's
// own columns supply the rest. The selection's bounds are byte offsets within the piece, not
// within the text.
void PaneGlyphs::draw(QPainter& painter, const LinePiece& piece, qreal x, qreal top,
                      const LineColours& colours) const {
    // The column of every byte of the piece, and of its end.
    QVarLengthArray<std::size_t, 512> columns(static_cast<qsizetype>(piece.bytes.size() + 1));
    columns[0] = piece.firstColumn;
    for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
        // A TAB goes on to the next multiple of kTabWidth: were that 8, one at column 10 would end
        // at 10 + 8 - 2 = 16, and one at column 16 would take all 8 columns.
        const std::size_t at = columns[static_cast<qsizetype>(i)];
        columns[static_cast<qsizetype>(i + 1)] =
            piece.bytes[i] == '\t' ? at + kTabWidth - at % kTabWidth : at + 1;
    }
    const auto columnX = [&](std::size_t i) {
        return x + static_cast<qreal>(columns[static_cast<qsizetype>(i)]) * columnWidth_;
    };
    if (piece.selectedFrom < piece.selectedTo || piece.breakSelected) {
        // A selected break shows as half a column beyond the line's end.
        const qreal left = columnX(piece.selectedFrom);
        // With only the break selected, as on an empty line, both offsets are equal and the half
        // column is all that is filled.
        const qreal right =
            columnX(piece.selectedTo) + (piece.breakSelected ? columnWidth_ / 2 : 0);
        painter.fillRect(QRectF(left, top, right - left, lineHeight_), colours.selection);
    }
    const qreal baseline = top + ascent_;
    // Indexed by whether the byte is selected: 0 for plain, 1 for selected. A glyph run is drawn
    // in a single pen colour, hence one run for each.
    QList<quint32> glyphs[2];
    QList<QPointF> positions[2];
    for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(piece.bytes[i]);
        const bool selected = i >= piece.selectedFrom && i < piece.selectedTo;
        // Blanks have nothing to draw; where they are selected, the fill above has already covered
        // them.
        if (byte == '\t' || byte == ' ')
            continue;
        if (isMarked(byte)) {
            drawMark(painter, byte, columnX(i), top, selected, colours);
        } else if (const std::uint32_t glyph = glyphs_[byte]; glyph != 0) {
            glyphs[selected].push_back(glyph);
            positions[selected].push_back(QPointF(columnX(i), baseline));
        } else {
            painter.setPen(selected ? colours.selectedText : colours.text);
            drawFallback(painter, byte, columnX(i), top);
        }
    }
    for (const bool selected : {false, true}) {
        if (glyphs[selected].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(glyphs[selected]);
        run.setPositions(positions[selected]);
        painter.setPen(selected ? colours.selectedText : colours.text);
        // The positions are already the painter's own coordinates, so the run's origin adds
        // nothing.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

void PaneGlyphs::drawFallback(QPainter& painter, unsigned char byte, qreal x, qreal top) const {
    painter.setFont(font_);
    // The box reaches one column to either side, which leaves a wider character room while its
    // centre stays the column's: with x = 70 and columns of 7 it spans 63 to 84, centred on 73.5.
    painter.drawText(QRectF(x - columnWidth_, top, 3 * columnWidth_, lineHeight_), Qt::AlignCenter,
                     QString(QChar(characterOf(byte))));
}

void PaneGlyphs::drawMark(QPainter& painter, unsigned char byte, qreal x, qreal top, bool selected,
                          const LineColours& colours) const {
    // Worked out in device pixels, so that the digits stay crisp at any scale.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Both edges are rounded and the width is taken between them, so neighbouring marks meet
    // without a gap or an overlap. With columns of 6.6 the edges fall at 0, 7 and 13, giving
    // widths of 7 and 6.
    const qreal left = std::round(x * ratio);
    const qreal width = std::round((x + columnWidth_) * ratio) - left;
    const qreal upper = std::round(top * ratio);
    const qreal height = std::round((top + lineHeight_) * ratio) - upper;
    // The size of one dot of a digit. Two digits of five rows with an empty row between them need
    // 11 dots in height, and each needs 3 in width. A cell of 7 by 13 gives min(2, 1) = 1; the
    // same cell at twice the scale, 14 by 26, gives min(4, 2) = 2.
    const qreal pixel =
        std::max<qreal>(1, std::min(std::floor((width - 1) / 3), std::floor((height - 2) / 11)));
    const auto deviceRect = [ratio](qreal l, qreal t, qreal w, qreal h) {
        return QRectF(l / ratio, t / ratio, w / ratio, h / ratio);
    };
    // A selected mark leaves out its tint, so that the selection's fill shows behind the digits.
    if (!selected)
        painter.fillRect(deviceRect(left, upper + 1, width, height - 2), colours.mark);
    const QColor ink = selected ? colours.selectedText : colours.markText;
    const qreal digitsLeft = left + std::floor((width - 3 * pixel) / 2);
    const qreal digitsTop = upper + std::floor((height - 11 * pixel) / 2);
    // The high digit stands above the low one, six dots apart. Bit 14 is a digit's top left dot
    // and bit 0 its bottom right, so row 1, column 2 is bit 14 - 3 - 2 = 9.
    const std::uint16_t digits[2] = {kDigitRows[byte >> 4], kDigitRows[byte & 0xF]};
    for (int d = 0; d < 2; ++d)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (digits[d] & (1u << (14 - 3 * row - col)))
                    painter.fillRect(deviceRect(digitsLeft + col * pixel,
                                                digitsTop + (6 * d + row) * pixel, pixel, pixel),
                                     ink);
}

} // namespace vexlora::ui
