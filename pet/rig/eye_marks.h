#pragma once

#include "pet/rig/small_cache.h"
#include "toolkit/argb.h"
#include "toolkit/gradient.h"
#include "toolkit/paint.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace pemmo {

class Canvas;

// Square cells of side `cell` laid out from `origin`, a corner where four cells meet; a cell
// of 0 or less is no grid. Laid from an eye's centre, it cuts both eyes alike, mirrored.
struct PixelGrid {
    QPointF origin;
    double cell = 0.0;

    [[nodiscard]] bool isOn() const { return cell > 0; }
};

// The small marks the iris group and the eye overlays share: soft glints and discs, pixel
// cells, hatching, and the star and heart outlines. It keeps its gradients (by colour) and
// scratch paths, so drawing them every frame allocates nothing once warm.
class EyeMarks {
public:
    // A disc of radius R fading from the colour at `alpha` in the middle (0.82 of it at
    // 0.42 R) to nothing at R. The colour's own alpha is replaced.
    void softGlint(Canvas& canvas, QPointF centre, Argb colour, double radius, double alpha);
    // A disc of radius R + F, solid (at the colour's own alpha) out to R and fading to
    // nothing across the feather F.
    void softCircle(Canvas& canvas, QPointF centre, Argb colour, double radius, double feather);

    // A disc built of the grid's cells: every cell whose centre lies within the radius. No
    // grid draws a plain disc.
    void blockyCircle(Canvas& canvas, QPointF centre, const Paint& paint, double radius, const PixelGrid& grid);
    // Replaces the path by the outline of the grid's cells whose centres it contains; no
    // grid leaves it as it is.
    void pixelate(QPainterPath& path, const PixelGrid& grid);
    // The rectangle with each edge moved to the nearest line of the grid.
    [[nodiscard]] static QRectF snapRect(const QRectF& rect, const PixelGrid& grid);

    // Parallel lines across a rectangle: 2 `count` + 1 of them, at `angle` (radians), in the
    // colour at `alpha`; thinner lines for counts of 19 and more. Meant to be drawn under a
    // clip inside the rectangle: the lines stop a little beyond it.
    void hatchRect(Canvas& canvas, const QRectF& rect, Argb colour, int count, double angle, double alpha);
    // The same over the square about a disc, clipped to the disc.
    void hatchCircle(Canvas& canvas, QPointF centre, Argb colour, int count, double radius, double angle,
        double alpha);

    // A rounded star of `points` tips about the centre, tips at `radius`, valleys at `inner`.
    // Written into `out` (cleared first).
    void starPathInto(QPainterPath& out, QPointF centre, int points, double radius, double inner);
    // The heart of the iris outlines, `size` across its lobes' span scaled down to sit in a
    // circle of that diameter. Written into `out` (cleared first).
    static void heartPathInto(QPainterPath& out, QPointF centre, double size);

private:
    struct GradientKey {
        Argb colour = 0;
        int stopPermille = 0; // where a soft circle stops being solid; -1 for glints
        bool operator==(const GradientKey&) const = default;
    };
    struct StarKey {
        int points = 0;
        int innerRatio = 0; // inner over outer radius, in ten-thousandths
        bool operator==(const StarKey&) const = default;
    };

    // Draws a unit disc under a transform to `centre` and `radius`, so one gradient built
    // about the origin serves every position and size.
    void unitDisc(Canvas& canvas, QPointF centre, double radius, const Gradient& gradient, double alpha);

    SmallCache<GradientKey, Gradient, 16> m_gradients;
    SmallCache<StarKey, std::vector<QPointF>, 4> m_stars;
    QPainterPath m_cells;
    QPainterPath m_lines;
    QPainterPath m_clip;
};

}
