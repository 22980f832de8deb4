#include "pet/ui/tile.h"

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
    update();
}

void Tile::setMarked(bool marked)
{
    m_marked = marked;
    update();
}

void Tile::setGlyphShare(double share)
{
    m_glyphShare = share;
    update();
}

void Tile::setCaptionPixels(int pixels)
{
    m_captionPixels = pixels;
    update();
}

void Tile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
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
}

}
