#include "ui/text_field/banded_scroll_bars.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>
#include <vector>

namespace vexlora::ui {
namespace {

// Whether every pixel of the image is opaque: then it shows over anything as it is.
[[nodiscard]] bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

class BandedScrollBarStyle : public QProxyStyle {
  public:
    explicit BandedScrollBarStyle(const QString& base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr ||
            painter->device()->devicePixelRatio() != 1 ||
            painter->deviceTransform().type() > QTransform::TxTranslate) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const std::vector<std::pair<QPoint, QImage>> bands = drawnInBands(*bar, *painter, widget);
        if (bands.empty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        for (const auto& [at, image] : bands)
            painter->drawImage(at, image);
    }

  private:
    // The bar drawn band by band, each band whole through a clip of its own into an
    // image of the whole bar: the style's shapes keep the corners they have when drawn
    // whole, and a clip the style sets itself reaches only the image. Empty when the
    // style leaves pixels see-through, which would blend with what lies behind otherwise
    // than when drawn there.
    [[nodiscard]] std::vector<std::pair<QPoint, QImage>> drawnInBands(const QStyleOptionSlider& bar,
                                                                      const QPainter& painter,
                                                                      const QWidget* widget) const {
        const QRect whole = bar.rect;
        const bool vertical = bar.orientation == Qt::Vertical;
        const int length = vertical ? whole.height() : whole.width();
        QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<std::pair<QPoint, QImage>> bands;
        for (int from = 0; from < length; from += kScrollBarBandPixels) {
            const int size = std::min(kScrollBarBandPixels, length - from);
            const QRect band = vertical ? QRect(0, from, whole.width(), size)
                                        : QRect(from, 0, size, whole.height());
            image.fill(Qt::transparent);
            QPainter into(&image);
            into.setRenderHints(painter.renderHints());
            into.setFont(painter.font());
            into.setPen(painter.pen());
            into.setBrush(painter.brush());
            into.setClipRect(band);
            into.translate(-whole.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, &into, widget);
            into.end();
            QImage shown = image.copy(band);
            if (!opaque(shown))
                return {};
            bands.emplace_back(band.topLeft() + whole.topLeft(), std::move(shown));
        }
        return bands;
    }
};

} // namespace

void drawScrollBarsInBands(QAbstractScrollArea& area) {
    // Fusion's bars are gradients, lines and pictures. Another style may fill with a
    // pattern, whose squares follow the window's pixels and would fall otherwise in an image.
    const QString base = QApplication::style()->name();
    if (base.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    auto* style = new BandedScrollBarStyle(base);
    style->setParent(&area);
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

} // namespace vexlora::ui
