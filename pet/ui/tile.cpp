#include "pet/ui/tile.h"

#include <QEvent>
#include <QPainter>

namespace pemmo {

namespace {

const QColor face(0xff, 0xff, 0xff, 0xe6);
const QColor ring(0x8a, 0xb4, 0xf8);
const QColor ink(0x2b, 0x2f, 0x3a);
constexpr double radius = 14.0;

}

Tile::Tile(QString glyph, QString caption, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(std::move(glyph))
    , m_caption(std::move(caption))
{
    setCursor(Qt::PointingHandCursor);
    setText(m_caption);
    setAccessibleName(m_caption);
}

void Tile::setDim(double opacity)
{
    m_opacity = opacity;
    redraw();
}

void Tile::setMarked(bool marked)
{
    m_marked = marked;
    redraw();
}

void Tile::setGlyphShare(double share)
{
    m_glyphShare = share;
    redraw();
}

void Tile::setCaptionPixels(int pixels)
{
    m_captionPixels = pixels;
    redraw();
}

void Tile::redraw()
{
    m_picture = QPixmap();
    update();
}

void Tile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        m_picture = QPixmap();
    QAbstractButton::changeEvent(event);
}

void Tile::paintEvent(QPaintEvent*)
{
    // A tile over a live face is repainted with it every frame; laying out and decoding
    // its colour glyph each time would cost more than the face itself.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio)
        m_picture = drawn(ratio);
    QPainter(this).drawPixmap(0, 0, m_picture);
}

QPixmap Tile::drawn(qreal ratio) const
{
    QPixmap picture((QSizeF(size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(m_marked ? QPen(ring, 3) : Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(box, radius, radius);
    painter.setOpacity(m_opacity);
    QFont glyphFont = font();
    glyphFont.setPixelSize(std::max(8, static_cast<int>(box.height() * m_glyphShare)));
    painter.setFont(glyphFont);
    painter.setPen(ink);
    const QRectF top(box.left(), box.top() + 4, box.width(), box.width() * 0.7);
    painter.drawText(top, Qt::AlignCenter, m_glyph);
    QFont captionFont = font();
    captionFont.setPixelSize(m_captionPixels);
    painter.setFont(captionFont);
    const QRectF bottom(box.left() + 3, top.bottom(), box.width() - 6, box.bottom() - top.bottom() - 2);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    return picture;
}

}
