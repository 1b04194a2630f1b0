/*
 * Paints a label's text in its own font while it fits, and otherwise in a smaller copy used for
 * that one paint.
 */
#include "student/fontsample.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace orvia {

QSize FontSample::minimumSizeHint() const
{
    // Any width will do: the sample shrinks to it.
    return {40, QLabel::minimumSizeHint().height() / 2};
}

void FontSample::paintEvent(QPaintEvent *event)
{
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(text());
    // The tighter direction decides: text 300 wide and 40 high in an area of 150 by 30 gives
    // min(1, 0.5, 0.75) = 0.5.
    const qreal scale = std::min({1.0, width > 0 ? area.width() / width : 1.0,
                                  metrics.height() > 0 ? area.height() / metrics.height() : 1.0});
    if (scale >= 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QFont smaller = font();
    smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() * scale));
    QPainter painter(this);
    painter.setFont(smaller);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()), text());
}

} // namespace orvia
