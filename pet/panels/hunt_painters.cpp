/*
 * Draws the parts of the hunt's garden on a Canvas: lawn, mounds, flying dirt, shovel, sparkle and
 * confetti. The functions keep no state; the animated ones take a progress instead of reading a
 * clock, and scattered details come from fixed seeds, so equal arguments give an equal picture.
 * glyph, shovel and dirt are placed by a centre, while the others draw from the canvas origin,
 * which the caller has to move into place first. Changes to the canvas transform are made between
 * save and restore.
 */
#include "pet/panels/hunt_painters.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo::gardenpaint {

namespace {

constexpr double pi = std::numbers::pi;

// Lawn.
constexpr Argb lawn = 0xFF5E9E52;
constexpr Argb stripe = 0xFF66A859;
constexpr Argb tuft = 0xFF4C8A43;
constexpr std::array<Argb, 3> petals { 0xFFFFF3B0, 0xFFFFC6D9, 0xFFFFFFFF };
constexpr Argb flowerHeart = 0xFFF2B33D;
constexpr Argb bare = 0xFF8E7A55;
// Fixed, so that tufts and flowers do not jump about between repaints.
constexpr std::uint64_t lawnSeed = 42;
constexpr int tufts = 70;
constexpr int flowers = 14;
// Mounds and holes.
constexpr Argb holeRim = 0xFF9A6B45;
constexpr Argb hole = 0xFF3D2A1C;
constexpr Argb shadow = 0x33000000;
constexpr Argb earth = 0xFF8A5A36;
constexpr Argb shine = 0xFFA9774C;
constexpr Argb pebble = 0xFF6E4529;
constexpr Argb sprout = 0xFF7CC26B;
// Times the cell number it gives each cell a seed of its own (0, 7919, 15838 and so on), and so
// its own pebbles.
constexpr std::uint64_t pebbleSeedStep = 7919;
// Dirt.
constexpr Argb lightClod = 0xFFA9774C;
constexpr Argb darkClod = 0xFF7A4E2E;
// Sparkle and confetti.
constexpr Argb starColour = 0xFFFFE27A;
constexpr std::array<Argb, 5> confettiColours { 0xFFFF8FAB, 0xFFFFD166, 0xFF8AB4F8, 0xFFB8F2A6, 0xFFFFFFFF };
constexpr std::uint64_t confettiSeed = 7;
// The shovel.
constexpr Argb handleWood = 0xFFB07A4A;
constexpr Argb bladeSteel = 0xFFA7B3BF;
constexpr Argb bladeEdge = 0xFF5F6B77;
constexpr int pieces = 60;

QRectF oval(QPointF centre, double width, double height)
{
    return { centre.x() - width / 2, centre.y() - height / 2, width, height };
}

}

void glyph(Canvas& canvas, const QString& text, QPointF centre, double pixels, double radians)
{
    if (pixels <= 0)
        return;
    QFont font;
    // Rounded to whole pixels and at least 1, since QFont does not take a pixel size of 0: 0.3
    // would round to that.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    canvas.save();
    canvas.translate(centre);
    canvas.rotate(radians);
    // The text is placed by its baseline. With an ascent of 16 and a descent of 4 the baseline
    // goes 6 below the centre, so the text reaches from 10 above it to 10 below.
    canvas.drawText(text, QPointF(-width / 2, (metrics.ascent() - metrics.descent()) / 2), font, Paint::fill(0xFF000000));
    canvas.restore();
}

void shovel(Canvas& canvas, QPointF centre, double size, double radians)
{
    if (size <= 0)
        return;
    canvas.save();
    canvas.translate(centre);
    canvas.rotate(radians);
    // From here on the shovel is drawn in units of its own size, from -0.5 at the grip to 0.5 at
    // the tip, and turns about its middle.
    canvas.scale(size);
    const Paint wood = Paint::fill(handleWood);
    canvas.drawRoundedRect(QRectF(-0.045, -0.46, 0.09, 0.6), 0.04, 0.04, wood);
    canvas.drawRoundedRect(QRectF(-0.15, -0.5, 0.3, 0.09), 0.04, 0.04, wood);
    QPainterPath blade;
    blade.moveTo(-0.19, 0.08);
    blade.lineTo(0.19, 0.08);
    blade.lineTo(0.19, 0.3);
    blade.quadTo(0.17, 0.42, 0.0, 0.5);
    blade.quadTo(-0.17, 0.42, -0.19, 0.3);
    blade.closeSubpath();
    // Drawn after the handle, whose lower end at 0.14 reaches under the blade's top at 0.08.
    canvas.drawPath(blade, Paint::fill(bladeSteel));
    canvas.drawPath(blade, Paint::stroke(bladeEdge, 0.03, StrokeCap::round, StrokeJoin::round));
    canvas.restore();
}

void grass(Canvas& canvas, QSizeF size, double cell)
{
    const double w = size.width();
    const double h = size.height();
    canvas.drawRect(QRectF(QPointF(0, 0), size), Paint::fill(lawn));
    // Without a positive cell the loop would not move on. Stripes are 0.6 of a cell high and start
    // every 1.2, so they alternate evenly with the plain lawn.
    if (cell > 0)
        for (double y = 0; y < h; y += 1.2 * cell)
            canvas.drawRect(QRectF(0, y, w, 0.6 * cell), Paint::fill(stripe));
    Random random(lawnSeed);
    const Paint blade = Paint::stroke(tuft, 1.6, StrokeCap::round);
    for (int i = 0; i < tufts; ++i) {
        const double x = random.nextDouble() * w;
        const double y = random.nextDouble() * h;
        // Positions scale with the lawn, but the blades keep their length at any size.
        canvas.drawLine(QPointF(x, y), QPointF(x - 2, y - 5), blade);
        canvas.drawLine(QPointF(x, y), QPointF(x + 2, y - 6), blade);
    }
    for (int i = 0; i < flowers; ++i) {
        const QPointF centre(random.nextDouble() * w, random.nextDouble() * h);
        const Paint petal = Paint::fill(petals[static_cast<std::size_t>(i % 3)]);
        for (int j = 0; j < 5; ++j) {
            const double a = j * 2 * pi / 5;
            canvas.drawCircle(centre + QPointF(2.6 * std::cos(a), 2.6 * std::sin(a)), 2.2, petal);
        }
        canvas.drawCircle(centre, 1.6, Paint::fill(flowerHeart));
    }
    // The bare patch reaches 0.3 of a cell below its centre, which is 0.25 above the lower edge,
    // so it runs slightly over that edge.
    canvas.drawOval(oval(QPointF(w / 2, h - 0.25 * cell), 1.8 * cell, 0.6 * cell), Paint::fill(bare));
}

void mound(Canvas& canvas, double side, bool dug, int cellNumber)
{
    const double w = side;
    const QPointF c(w / 2, 0.58 * w);
    if (dug) {
        canvas.drawOval(oval(c, 0.78 * w, 0.42 * w), Paint::fill(holeRim));
        canvas.drawOval(oval(c + QPointF(0, 0.02 * w), 0.56 * w, 0.26 * w), Paint::fill(hole));
        // A dug cell is just the rim and the hole: no heap, pebbles or sprout.
        return;
    }
    canvas.drawOval(oval(c + QPointF(0, 0.1 * w), 0.8 * w, 0.28 * w), Paint::fill(shadow));
    QPainterPath heap;
    heap.moveTo(c.x() - 0.38 * w, c.y() + 0.1 * w);
    heap.quadTo(c.x() - 0.3 * w, c.y() - 0.26 * w, c.x(), c.y() - 0.27 * w);
    heap.quadTo(c.x() + 0.3 * w, c.y() - 0.26 * w, c.x() + 0.38 * w, c.y() + 0.1 * w);
    heap.closeSubpath();
    canvas.drawPath(heap, Paint::fill(earth));
    canvas.drawOval(oval(c + QPointF(-0.06 * w, -0.15 * w), 0.3 * w, 0.12 * w), Paint::fill(shine));
    // A negative cell number is taken as 0, as the cast to unsigned would turn it into a huge one.
    Random random(static_cast<std::uint64_t>(std::max(cellNumber, 0)) * pebbleSeedStep);
    for (int i = 0; i < 3; ++i) {
        const double u1 = random.nextDouble();
        const double u2 = random.nextDouble();
        canvas.drawCircle(QPointF(c.x() + (u1 - 0.5) * 0.4 * w, c.y() + (u2 - 0.6) * 0.2 * w), 0.018 * w,
            Paint::fill(pebble));
    }
    // Within the 36 cells this gives a sprout to 2, 7, 12, 17, 22, 27 and 32.
    if (cellNumber % 5 == 2) {
        const QPointF q = c + QPointF(0.05 * w, -0.25 * w);
        const Paint stem = Paint::stroke(sprout, 0.035 * w, StrokeCap::round);
        canvas.drawLine(q, q + QPointF(-0.06 * w, -0.1 * w), stem);
        canvas.drawLine(q, q + QPointF(0.06 * w, -0.12 * w), stem);
    }
}

void dirt(Canvas& canvas, QPointF centre, double cell, double progress)
{
    const double a = std::isfinite(progress) ? progress : 0.0;
    const double s = cell;
    for (int i = 0; i < 9; ++i) {
        // The nine clods fly in three waves of three, and the whole-number division i / 3 picks
        // the wave. At progress 0.5 the first wave is over, the second is at c = (0.5 - 1/3) * 3 =
        // 0.5 and the third has not begun.
        const double c = clampTo((a - (i / 3) / 3.0) * 3, 0.0, 1.0);
        if (c <= 0 || c >= 1)
            continue;
        const int k = i % 3;
        const double side = i % 2 == 1 ? -1.0 : 1.0;
        const double x = centre.x() + side * s * (0.35 + 0.18 * k) * c;
        // A thrown arc: at c = 0.5 the clod is 1.1 cells up less 0.1, so one cell above the
        // centre, and at c = 1 it lands 0.2 of a cell below it.
        const double y = centre.y() - 4.4 * s * c * (1 - c) + 0.2 * s * c;
        canvas.drawCircle(QPointF(x, y), s * (i % 2 == 0 ? 0.06 : 0.08), Paint::fill(k == 0 ? lightClod : darkClod));
    }
    // Swings three times between -0.85 and -0.15 radians. It uses the same sine as the bob in
    // hunt::petPose, so given the same progress the two keep time.
    shovel(canvas, centre + QPointF(0.42 * s, -0.15 * s), 0.55 * s, std::sin(a * pi * 6) * 0.35 - 0.5);
}

void sparkle(Canvas& canvas, double width, double progress)
{
    // The burst is over at progress 1 / 1.4, about 0.71. Halfway, at 0.5, k is 0.7 and the stars
    // have an opacity of 0.3.
    const double k = clampTo(1.4 * progress, 0.0, 1.0);
    // NaN would slip past the comparison with 1, so it is tested for separately.
    if (k >= 1 || !std::isfinite(progress))
        return;
    const Paint paint = Paint::fill(withOpacity(starColour, 1 - k));
    const QPointF middle(width / 2, width / 2);
    const double e = 0.1 * width * (1 - 0.5 * k);
    const double d = 0.03 * width * (1 - 0.5 * k);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * pi / 4 + 0.3;
        // Grows from 0.35 to 0.9 of the width, so the stars end up outside the square of that
        // width; a clip to the square would cut them off.
        const double r = width * (0.35 + 0.55 * k);
        const double x = middle.x() + r * std::cos(angle);
        const double y = middle.y() + r * std::sin(angle);
        QPainterPath star;
        // Eight corners, with tips at distance e and waists at d on both axes, make a four-pointed
        // star that shrinks to half its size.
        star.moveTo(x, y - e);
        star.lineTo(x + d, y - d);
        star.lineTo(x + e, y);
        star.lineTo(x + d, y + d);
        star.lineTo(x, y + e);
        star.lineTo(x - d, y + d);
        star.lineTo(x - e, y);
        star.lineTo(x - d, y - d);
        star.closeSubpath();
        canvas.drawPath(star, paint);
    }
}

void confetti(Canvas& canvas, QSizeF size, double progress)
{
    const double t = std::isfinite(progress) ? progress : 0.0;
    Random random(confettiSeed);
    for (int i = 0; i < pieces; ++i) {
        // All three numbers are drawn before a piece can be skipped; otherwise a piece still
        // waiting would shift the numbers of those after it and make them jump.
        const double u1 = random.nextDouble();
        const double u2 = random.nextDouble();
        const double u3 = random.nextDouble();
        const double delay = 0.35 * u2;
        // Each piece starts after its own delay of up to 0.35, but they all end at t = 1. With a
        // delay of 0.35, t = 0.5 gives l = 0.15 / 0.65, about 0.23.
        const double l = clampTo((t - delay) / (1 - delay), 0.0, 1.0);
        if (l <= 0)
            continue;
        // Fades over the last 15% of the fall: at l = 0.94 the opacity is 0.06 / 0.15 = 0.4.
        const double opacity = l > 0.85 ? (1 - l) / 0.15 : 1.0;
        // Starts 20 above the upper edge and falls 0.7 to 1.3 times the height plus 40, so pieces
        // drop at different speeds and the slower ones fade out in mid-air. Adding i to the angles
        // keeps them from swaying and turning in step.
        const QPointF at(u1 * size.width() + std::sin(l * 9 + i) * 14, l * (0.7 + 0.6 * u3) * (size.height() + 40) - 20);
        canvas.save();
        canvas.translate(at);
        canvas.rotate(l * 12 + i);
        canvas.drawRect(QRectF(-4, -2.5, 8, 5),
            Paint::fill(withOpacity(confettiColours[static_cast<std::size_t>(i % 5)], opacity)));
        canvas.restore();
    }
}

}
