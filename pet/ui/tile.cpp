/*
 * Draws a tile once into a pixmap and copies that pixmap on later paints. The setters drop it
 * through redraw() and changeEvent() drops it for a new font or palette, while size and pixel
 * ratio are compared at paint time. Whatever else comes to affect drawn() must drop the pixmap
 * too, or the old look stays on screen. Measuring and drawing the caption share one font and one
 * set of flags, so that the counted lines are the painted ones.
 */
#include "pet/ui/tile.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace pemmo {

namespace {

const QColor face(0xff, 0xff, 0xff, 0xe6);
const QColor ring(0x8a, 0xb4, 0xf8);
const QColor ink(0x2b, 0x2f, 0x3a);
constexpr double radius = 14.0;
// The tile's face is inset this far from its edges, and the caption this far again.
constexpr int faceInset = 2;
constexpr int captionInset = 3;
constexpr int captionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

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

void Tile::setGlyphBand(std::optional<double> height)
{
    m_glyphBand = height;
    redraw();
}

void Tile::setCaptionPixels(int pixels)
{
    m_captionPixels = pixels;
    redraw();
}

QFont Tile::captionFont() const
{
    QFont caption = font();
    caption.setPixelSize(m_captionPixels);
    return caption;
}

int Tile::captionLinesAt(int tileWidth) const
{
    const QFontMetrics metrics(captionFont());
    // Has to match the caption's box in drawn(): 2 + 3 pixels go on each side, so a tile 72 wide
    // leaves 62 for the text.
    const int width = tileWidth - 2 * (faceInset + captionInset);
    const QRect laid = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 16), captionFlags, m_caption);
    const int lineHeight = std::max(1, metrics.boundingRect(QRect(0, 0, 1 << 16, 1 << 16), captionFlags, QStringLiteral("X")).height());
    // Half a line is added so that the division rounds to the nearest count: with lines of 14
    // pixels, a height of 27 gives 34 / 14 = 2. Word wrap does not break inside a word, so a word
    // that is too long shows up as laid text wider than the space.
    return (laid.height() + lineHeight / 2) / lineHeight + (laid.width() > width ? 1 : 0);
}

int Tile::widthForCaption(int lines) const
{
    // The lines only grow fewer as the tile widens: the narrowest width that holds them.
    int narrow = 1;
    // Room for the unwrapped caption and its insets, with a pixel to spare. This bound is not
    // measured itself; it is the answer when no narrower width passes.
    int wide = 2 * (faceInset + captionInset) + QFontMetrics(captionFont()).horizontalAdvance(m_caption) + 1;
    while (narrow < wide) {
        // The middle is always below the upper bound, so both branches shrink the range and the
        // search ends.
        const int middle = (narrow + wide) / 2;
        if (captionLinesAt(middle) <= lines)
            wide = middle;
        else
            narrow = middle + 1;
    }
    return wide;
}

void Tile::redraw()
{
    // A null pixmap has no size, so the comparison in paintEvent() fails for a tile of any real
    // size and the picture is drawn anew.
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
    // The ratio is compared as well as the size, since 72 pixels can be a width of 72 at ratio 1
    // or of 36 at ratio 2, and the two are laid out differently.
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio)
        m_picture = drawn(ratio);
    QPainter(this).drawPixmap(0, 0, m_picture);
}

QPixmap Tile::drawn(qreal ratio) const
{
    QPixmap picture((QSizeF(size()) * ratio).toSize());
    // Set before the painter opens, so that everything below is in the widget's own units: at
    // ratio 2, a tile of 72 x 86 has 144 x 172 pixels but is still drawn as 72 x 86.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(faceInset, faceInset, -faceInset, -faceInset);
    painter.setPen(m_marked ? QPen(ring, 3) : Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(box, radius, radius);
    // Set only after the face and ring are drawn, so dimming touches just the glyph and the
    // caption.
    painter.setOpacity(m_opacity);
    QFont glyphFont = font();
    glyphFont.setPixelSize(std::max(8, static_cast<int>(box.height() * m_glyphShare)));
    painter.setFont(glyphFont);
    painter.setPen(ink);
    // With no band set, a tile 72 wide has a box of 68 and a band of 47.6, and its caption starts
    // at 2 + 4 + 47.6 = 53.6.
    const QRectF top(box.left(), box.top() + 4, box.width(), m_glyphBand.value_or(box.width() * 0.7));
    painter.drawText(top, Qt::AlignCenter, m_glyph);
    painter.setFont(captionFont());
    const QRectF bottom(box.left() + captionInset, top.bottom(), box.width() - 2 * captionInset, box.bottom() - top.bottom() - 2);
    painter.drawText(bottom, captionFlags, m_caption);
    return picture;
}

}
