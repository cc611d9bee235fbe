#include "ui/text_field/field_look.hpp"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace vexlora::ui {
namespace {

// "{0}" and two wide letters are the longest texts narrowed to fit.
constexpr qsizetype kLongestNarrowed = 3;
constexpr int kNarrowest = 50;
// Hinted glyphs narrowed by the font engine keep about this many percent more width
// than the stretch would give them.
constexpr int kHintingAllowance = 3;

// The stretch at which `shown` fits `room` pixels, down to the narrowest one allowed.
int stretchToFit(const QFont& base, const QString& shown, qreal room) {
    // A single character, as most entries are, is measured without shaping.
    const QFontMetricsF metrics(base);
    const qreal advance = shown.size() == 1 ? metrics.horizontalAdvance(shown.front())
                                            : metrics.horizontalAdvance(shown);
    if (advance <= room)
        return QFont::Unstretched;
    // Every stretch tried loads a font of its own: each text is narrowed once.
    static QHash<QString, int> found;
    const QString key = shown + u'\n' + base.key() + u'\n' + QString::number(room);
    if (const auto known = found.constFind(key); known != found.constEnd())
        return *known;
    // Each try loads a font: the first one allows for the hinting, so that it mostly
    // fits at once, and any next one is where the last one's width points.
    QFont narrowed = base;
    int stretch = static_cast<int>(100 * room / advance) - kHintingAllowance;
    while (stretch > kNarrowest) {
        narrowed.setStretch(stretch);
        const qreal narrowedAdvance = QFontMetricsF(narrowed).horizontalAdvance(shown);
        if (narrowedAdvance <= room)
            break;
        stretch = std::min(stretch - 1, static_cast<int>(stretch * room / narrowedAdvance));
    }
    stretch = std::max(stretch, kNarrowest);
    found.insert(key, stretch);
    return stretch;
}

} // namespace

QFont fittedFont(const QFont& base, const QString& shown, int width) {
    QFont fitting = base;
    if (shown.size() <= kLongestNarrowed)
        if (const int stretch = stretchToFit(base, shown, textRoom(width));
            stretch != QFont::Unstretched)
            fitting.setStretch(stretch);
    return fitting;
}

void drawFieldPanel(QPainter& painter, const QWidget& field, const QRect& rect,
                    const QPalette& colours) {
    QStyleOptionFrame panel;
    panel.initFrom(&field);
    // A field under the pointer is drawn as any other: the grid's cells have no hover state.
    panel.state &= ~QStyle::State_MouseOver;
    panel.state |= QStyle::State_Sunken;
    panel.rect = rect;
    panel.palette = colours;
    panel.lineWidth = 0;
    panel.midLineWidth = 0;
    field.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, &field);
}

void drawFieldFrame(QPainter& painter, const QRect& rect, const QPalette& colours, bool focused) {
    // Four filled edges rather than an outline: on a scaled screen they lie on the
    // field's own pixels, and 256 cells draw them at a fraction of an outline's cost.
    const QColor line = focused ? colours.color(QPalette::Highlight)
                                : colours.color(QPalette::Window).darker(140);
    const int inner = rect.height() - 2;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), line);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
    painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, inner), line);
    painter.fillRect(QRect(rect.right(), rect.top() + 1, 1, inner), line);
}

QPalette highlightedColours(QPalette colours) {
    colours.setColor(QPalette::Base, QColor(0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255));
    return colours;
}

} // namespace vexlora::ui
