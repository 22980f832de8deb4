/*
 * Paints a pair of eyes into a transparent 64 by 64 pixmap and wraps it as an icon.
 */
#include "host/eyes_icon.h"

#include <QPainter>
#include <QPixmap>

namespace pemmo {

namespace {

constexpr int sidePx = 64;
constexpr qreal outlinePx = 4;
const QColor ink(0x22, 0x22, 0x2a);

// One eye in a square of side 64: the white, its outline and a pupil looking right.
void drawEye(QPainter& painter, const QRectF& white)
{
    painter.setPen(QPen(ink, outlinePx));
    painter.setBrush(Qt::white);
    painter.drawEllipse(white);
    // Worked for a white 26 wide and 44 high: the pupil is about 10.9 across, and its centre lies
    // 3.1 right of and 3.5 below the white's.
    const qreal pupil = white.width() * .42;
    const QPointF centre = white.center() + QPointF(white.width() * .12, white.height() * .08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(centre, pupil / 2, pupil / 2);
}

QPixmap eyesPixmap()
{
    QPixmap pixmap(sidePx, sidePx);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen reaches 2 past each ellipse, so the outlines span 2 to 32 and 32 to 62: they touch
    // in the middle and stay inside the picture.
    drawEye(painter, QRectF(4, 10, 26, 44));
    drawEye(painter, QRectF(34, 10, 26, 44));
    return pixmap;
}

}

QIcon eyesIcon()
{
    return QIcon(eyesPixmap());
}

}
