// The gems: a faceted teal cushion whose facets catch the light by their slant, and a
// painted rose-cut gem with sparkles round it.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/gem.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using gem::middle;

constexpr art::Palette teal { .light = 0xFFC8FFF6, .base = 0xFF36C8B8, .shade = 0xFF0E6A66, .line = 0xFF083838 };
constexpr art::Palette rose { .light = 0xFFFFE0F2, .base = 0xFFE8559E, .shade = 0xFF8A1456, .line = 0xFF4A0A2E };
constexpr double lineWidth = 7;

// Corners of a ring of `count` about `centre`, the first at `startDeg` from straight up.
template<std::size_t count>
std::array<QPointF, count> ring(QPointF centre, double rx, double ry, double startDeg)
{
    std::array<QPointF, count> points {};
    for (std::size_t i = 0; i < count; ++i) {
        const double a = (startDeg + 360.0 * static_cast<double>(i) / count) * std::numbers::pi / 180;
        points[i] = centre + QPointF(std::sin(a) * rx, -std::cos(a) * ry);
    }
    return points;
}

QPainterPath polygon(std::span<const QPointF> points)
{
    QPainterPath path(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

// A facet coloured by how much it faces the light: its middle's direction from the centre.
void paintFacet(Canvas& canvas, std::span<const QPointF> corners, QPointF centre, const art::Palette& palette)
{
    QPointF middleOf;
    for (const QPointF& c : corners)
        middleOf += c / static_cast<double>(corners.size());
    const QPointF d = middleOf - centre;
    const double length = std::hypot(d.x(), d.y());
    const double facing = length < 1 ? 0 : (d.x() * art::towardLight.x() + d.y() * art::towardLight.y()) / length;
    const Argb color = facing >= 0 ? art::mix(palette.base, palette.light, facing * 0.8)
                                   : art::mix(palette.base, palette.shade, -facing * 0.8);
    const QPainterPath path = polygon(corners);
    canvas.drawPath(path, Paint::fill(color));
    canvas.drawPath(path, Paint::stroke(withAlpha(palette.line, 90), 2.5, StrokeCap::round, StrokeJoin::round));
}

// A cushion: an outer octagon, an inner table and the facets between them.
void paintCushion(Canvas& canvas)
{
    const QPointF centre(middle, 290);
    const auto outer = ring<8>(centre, 214, 204, 22.5);
    const auto table = ring<8>(centre + QPointF(0, -10), 126, 112, 22.5);
    // Facets laid edge to edge leave their antialiased seams a little see-through: the
    // gem's own colour lies under them.
    canvas.drawPath(polygon(outer), Paint::fill(teal.base));
    for (std::size_t i = 0; i < 8; ++i) {
        const std::array<QPointF, 4> facet { table[i], outer[i], outer[(i + 1) % 8], table[(i + 1) % 8] };
        paintFacet(canvas, facet, centre, teal);
    }
    art::fillShaded(canvas, polygon(table), teal, { .core = 0.25, .rim = 0.3, .sheen = 0.5, .depth = 0.12 });
    art::strokeLine(canvas, polygon(outer), teal.line, lineWidth);
    art::paintSparkle(canvas, outer[7] + QPointF(30, 16), 18, 0xF2FFFFFF);
}

// A round gem seen from above: an octagonal table, star facets round it, kites out to the
// rim and girdle facets between them.
void paintRose(Canvas& canvas)
{
    const QPointF centre(middle, 290);
    const auto rim = ring<16>(centre, 212, 206, 0);
    const auto star = ring<8>(centre, 156, 152, 22.5);
    const auto table = ring<8>(centre, 108, 104, 0);
    canvas.drawPath(polygon(rim), Paint::fill(rose.base));
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t next = (k + 1) % 8;
        const std::array<QPointF, 3> starFacet { table[k], table[next], star[k] };
        paintFacet(canvas, starFacet, centre, rose);
        const std::array<QPointF, 4> kite { table[k], star[(k + 7) % 8], rim[2 * k], star[k] };
        paintFacet(canvas, kite, centre, rose);
        const std::array<QPointF, 3> girdleA { star[k], rim[2 * k], rim[2 * k + 1] };
        paintFacet(canvas, girdleA, centre, rose);
        const std::array<QPointF, 3> girdleB { star[k], rim[2 * k + 1], rim[(2 * k + 2) % 16] };
        paintFacet(canvas, girdleB, centre, rose);
    }
    art::fillShaded(canvas, polygon(table), rose, { .core = 0.25, .rim = 0.3, .sheen = 0.6, .depth = 0.12 });
    art::strokeLine(canvas, polygon(rim), rose.line, lineWidth);
    for (const auto& [x, y, size] : std::array<std::array<double, 3>, 4> { { { 96, 120, 20 }, { 440, 150, 14 },
             { 452, 440, 18 }, { 72, 420, 12 } } })
        art::paintSparkle(canvas, { x, y }, size, 0xF2FFFFFF);
}

}

PictureBook gemPictures()
{
    PictureBook book;
    addBody(book, gem::faceted, paintCushion);
    addBody(book, gem::painted, paintRose);
    return book;
}

}
