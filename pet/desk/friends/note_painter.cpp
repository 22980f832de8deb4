/*
 * Works out where a flying note is at a given moment, and paints that note and the text card. The
 * flight is stateless: flight() turns elapsed time into a NoteFlight, which paintFlight() draws.
 * The card keeps state: paintCard() has fitCard() rebuild the picture when its inputs change, then
 * places it with cardBox(). The painter and cardArea() share maxTextWidth(), so the area reserved
 * for a card covers the card drawn.
 */
#include "pet/desk/friends/note_painter.h"

#include "toolkit/argb.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/text_images.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

// The flight: 1000 ms hopping over, then 400 ms bursting on the pet.
constexpr double travelMs = 1000;
constexpr double burstMs = 400;
constexpr double glyphShare = 0.25; // of the pet size
constexpr double minGlyph = 18;
constexpr double popIn = 5; // full size after a fifth of the travel
constexpr double wobble = 0.18;
constexpr double hopHeight = 0.35; // pet sizes
constexpr double burstGrow = 0.6;
constexpr double landSide = 0.69; // of the upper reach
constexpr double landUp = 0.6;
constexpr Argb dotColour = 0xFFFF8FAB;
constexpr int dotCount = 6;
constexpr double dotRadius = 0.1;
constexpr double dotSpread = 0.9;
constexpr double dotStart = 0.3;
constexpr double dotTurn = 0.3;

// The card.
constexpr double cardFontShare = 0.16; // of the pet size
constexpr double minCardFont = 13;
constexpr double cardHeight = 1.9; // font sizes
constexpr double cardPadding = 0.8; // card heights, both sides together
constexpr double cardRise = 0.7; // card heights above the anchor
constexpr double edgeGap = 8;
constexpr double widestText = 3; // pet sizes
constexpr Argb cardInk = 0xFF2E2A33;
constexpr Argb cardText = 0xFFF7F4EF;

double maxTextWidth(double petSize, double viewWidth)
{
    const double font = NotePainter::fontSize(petSize);
    const double m = cardHeight * font;
    // The text gets the view less both edge gaps and the card's padding, up to three pet sizes,
    // but at least one font size, so a very narrow view can't make it negative. Pet size 100 gives
    // a font of 16 and a height of 30.4: a view of 400 allows 300, a view of 200 allows 159.68.
    return std::max(std::min(viewWidth - 2 * edgeGap - cardPadding * m, widestText * petSize), font);
}

QFont cardFont(double pixels)
{
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setWeight(QFont::Bold);
    return font;
}

}

std::optional<NoteFlight> NotePainter::flight(QPointF from, QPointF target, std::int64_t sinceMs, double petSize)
{
    const auto d = static_cast<double>(sinceMs);
    if (d < 0 || d >= travelMs + burstMs)
        return std::nullopt;
    NoteFlight at;
    double t = 1;
    double hop = 0;
    if (d < travelMs) {
        const double f = d / travelMs;
        // Eases out: quick at first, slowing toward the target. Halfway in time (f = 0.5) the note
        // has covered t = 0.75 of the path and hop is 0.75. The hop follows t, not f, so it peaks
        // at half the distance, about 29% into the travel.
        t = 1 - (1 - f) * (1 - f);
        hop = 4 * t * (1 - t);
        at.scale = std::min(1.0, popIn * f) * (1 + wobble * std::sin(4 * pi * f) * (1 - f));
    } else {
        // At 1200 ms f is 0.5: the glyph is 1.3 times its size, half faded and half burst.
        // Position stays on the target because t and hop keep their starting values.
        const double f = (d - travelMs) / burstMs;
        at.scale = 1 + burstGrow * f;
        at.opacity = 1 - f;
        at.burst = f;
    }
    at.size = std::max(glyphShare * petSize, minGlyph);
    const QPointF along = from + (target - from) * t;
    // The lower bound on y keeps a high hop from carrying the glyph out through the top of the
    // view.
    at.centre = QPointF(along.x(), std::max(along.y() - hopHeight * hop * petSize, at.size));
    return at;
}

QPointF NotePainter::landing(QPointF petCentre, double upReach, double fromX)
{
    const double side = fromX < petCentre.x() ? -1 : 1;
    return petCentre + QPointF(side * landSide * upReach, -landUp * upReach);
}

double NotePainter::fontSize(double petSize)
{
    return std::max(cardFontShare * petSize, minCardFont);
}

QRectF NotePainter::cardBox(double textWidth, QPointF anchor, double petSize, double viewWidth)
{
    const double m = cardHeight * fontSize(petSize);
    const double w = textWidth + cardPadding * m;
    // When the card is wider than the view, the upper bound would fall below the lower one; the
    // max() makes them equal, and the card then starts at the left edge gap.
    const double cx = clampTo(anchor.x(), w / 2 + edgeGap, std::max(viewWidth - w / 2 - edgeGap, w / 2 + edgeGap));
    // With a height of 30.4 and an anchor at y = 100 the centre is 78.72 and the bottom edge
    // 93.92, just clear of the anchor. Near the top of the view the card stops at the edge gap
    // instead and may cover the anchor.
    const double cy = std::max(anchor.y() - cardRise * m, m / 2 + edgeGap);
    return { cx - w / 2, cy - m / 2, w, m };
}

QRectF NotePainter::cardArea(QPointF anchor, double petSize, double viewWidth)
{
    return cardBox(maxTextWidth(petSize, viewWidth), anchor, petSize, viewWidth);
}

void NotePainter::paintFlight(Canvas& canvas, TextImages& glyphs, const std::string& text, const NoteFlight& flight)
{
    const double e = flight.size;
    if (flight.burst > 0) {
        const double radius = dotRadius * e * (1 - flight.burst);
        // The ring widens from 0.3 to 1.2 glyph sizes while the dots shrink to nothing.
        const double ring = e * (dotSpread * flight.burst + dotStart);
        for (int i = 0; i < dotCount; ++i) {
            const double a = i * pi / 3 + dotTurn;
            canvas.drawCircle(flight.centre + QPointF(ring * std::cos(a), ring * std::sin(a)), radius,
                Paint::fill(withOpacity(dotColour, 1 - flight.burst)));
        }
    }
    // Asks for at least the full-size glyph even while it pops in, so small scales shrink a sharp
    // picture. The absolute value covers a mirrored canvas.
    const double pixels = e * std::max(flight.scale, 1.0) * std::abs(canvas.transform().m11());
    const QImage& image = glyphs.image(text, pixels);
    // Divides by the bucket rather than by the requested pixels, so the drawn size follows the
    // scale smoothly although pictures come in steps.
    const double k = e * flight.scale / TextImages::bucketOf(pixels);
    const QSizeF drawn(image.width() * k, image.height() * k);
    const QRectF target(flight.centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    canvas.drawImageRect(image, QRectF(image.rect()), target, Paint::fill(withOpacity(0xFF000000, flight.opacity)));
}

void NotePainter::paintCard(Canvas& canvas, const std::string& text, QPointF anchor, double petSize, double viewWidth)
{
    const double pixelScale = std::max(std::abs(canvas.transform().m11()), 1.0);
    fitCard(text, petSize, maxTextWidth(petSize, viewWidth), pixelScale);
    if (m_card.isNull())
        return;
    const QRectF box = cardBox(m_textWidth, anchor, petSize, viewWidth);
    canvas.drawImageRect(m_card, QRectF(m_card.rect()), box);
}

void NotePainter::fitCard(const std::string& text, double petSize, double maxTextWidth, double pixelScale)
{
    // The stored scale starts at 0 and paintCard() passes at least 1, so the first call builds the
    // card.
    if (text == m_text && petSize == m_petSize && maxTextWidth == m_maxTextWidth && pixelScale == m_pixelScale)
        return;
    m_text = text;
    m_petSize = petSize;
    m_maxTextWidth = maxTextWidth;
    m_pixelScale = pixelScale;

    const double fontPx = fontSize(petSize);
    const QFont font = cardFont(fontPx);
    const QFontMetricsF metrics(font);
    const QString line = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, maxTextWidth);
    // The cap keeps the card inside cardArea() even if the elided line measures slightly wider
    // than asked.
    m_textWidth = std::min(metrics.horizontalAdvance(line), maxTextWidth);
    const double m = cardHeight * fontPx;
    const QSizeF box(m_textWidth + cardPadding * m, m);
    // Rounds up so the last partial pixel isn't cut: a box of 124.32 by 30.4 at scale 2 becomes
    // 249 by 61.
    const QSize pixels(static_cast<int>(std::ceil(box.width() * pixelScale)), static_cast<int>(std::ceil(box.height() * pixelScale)));
    m_card = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded shape are not
    // painted over.
    m_card.fill(Qt::transparent);
    QPainter painter(&m_card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelScale, pixelScale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(cardInk));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), box), m / 2, m / 2);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(cardText));
    painter.drawText(QRectF(QPointF(0, 0), box), Qt::AlignCenter | Qt::TextSingleLine, line);
}

}
