/*
 * Turns the pet's motion into cartoon speed lines and after-images. Each accepted advance moves a
 * clock on, keeps a short history of timed centres and smooths the velocity; a sudden change of
 * heading also stores the old direction and speed. From these, paint draws up to two sets of
 * traces: a fading one for the last sharp turn, with straight lines, and a current one whose lines
 * bend along the path. The bent lines read the arrays that measureBack fills, so it has to run
 * before them, while after-images look up the history by time.
 */
#include "pet/desk/painting/streaks.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr double sampleGap = 0.004;
constexpr double sharpTurnCosine = 0.45;
constexpr double smoothing = 5.5;
constexpr int ghostCount = 6;
constexpr double ghostGap = 0.022;
constexpr double trailRange = 15000.0 / 13;
constexpr double lineRange = 7000.0 / 13;
constexpr int lineCount = 8;
constexpr int curvePoints = 7;
constexpr double golden = 0.6180339887;
constexpr Argb lineShadow = 0x40000000;

double frac(double v)
{
    return v - std::floor(v);
}

}

void Streaks::advance(double dt, double x, double y, double radius, double vx, double vy)
{
    // Checked before anything is stored: the clock and the smoothed velocity are running sums, so
    // one NaN let in would stay there.
    for (double v : { dt, x, y, radius, vx, vy })
        if (!std::isfinite(v))
            return;
    if (dt < 0)
        return;
    m_clock += dt;
    m_x = x;
    m_y = y;
    m_radius = radius;
    m_vx = vx;
    m_vy = vy;

    // With samples at least 4 ms apart, a full history of 96 spans 0.38 s or more at any frame
    // rate, well beyond the 0.132 s (6 × 0.022) the after-images look back.
    if (m_sampleCount == 0 || m_clock - m_samples[m_sampleCount - 1].time >= sampleGap) {
        if (m_sampleCount == maxSamples) {
            // Shifting out the oldest entry keeps the samples in time order with the newest last,
            // which the backward searches in at and measureBack rely on.
            std::move(m_samples.begin() + 1, m_samples.end(), m_samples.begin());
            --m_sampleCount;
        }
        m_samples[m_sampleCount++] = { x, y, m_clock };
    }

    const double speed = std::hypot(vx, vy);
    const double smoothSpeed = std::hypot(m_sx, m_sy);
    const double lastSpeed = std::hypot(m_lastVx, m_lastVy);
    // The cosine of the angle between this heading and the last one kept: below 0.45 is a turn of
    // more than about 63 degrees. The speed tests before it also keep the division from meeting
    // zero.
    const bool sharp = speed > 1 && smoothSpeed > 1 && lastSpeed > 1
        && (vx * m_lastVx + vy * m_lastVy) / (speed * lastSpeed) < sharpTurnCosine;
    if (sharp) {
        // The old heading has to be saved before the smoothed velocity is overwritten, and
        // m_lastSpeed still holds the previous frame's speed here. Restarting the smoothing at the
        // new velocity keeps the new traces from swinging round from the old direction.
        m_turnDx = m_sx / smoothSpeed;
        m_turnDy = m_sy / smoothSpeed;
        m_turnAt = m_clock;
        m_turnSpeed = m_lastSpeed;
        m_sx = vx;
        m_sy = vy;
    } else {
        // At 1/60 s a frame takes in about 9% of the difference. From about 0.18 s on, the clamp
        // takes the new velocity whole instead of overshooting it.
        const double share = clampTo(smoothing * dt, 0.0, 1.0);
        m_sx += (vx - m_sx) * share;
        m_sy += (vy - m_sy) * share;
    }
    m_lastSpeed = speed;
    // Near standstill the last real heading is kept, since a tiny velocity has no dependable
    // direction to compare with.
    if (speed > 1) {
        m_lastVx = vx;
        m_lastVy = vy;
    }
}

void Streaks::paint(Canvas& canvas, QPointF origin)
{
    m_ghostsDrawn = 0;
    m_linesDrawn = 0;
    const double speed = std::hypot(m_vx, m_vy);
    // A pet that stops right after a sharp turn still gets its old traces until they have faded. A
    // negative m_turnAt means no turn yet.
    const bool fading = m_turnAt >= 0 && m_clock - m_turnAt < turnFade;
    if (!(speed >= lineSpeed) && !fading)
        return;
    CanvasSave saved(canvas);
    canvas.translate(-origin.x(), -origin.y());
    if (m_turnAt >= 0) {
        const double k = (m_clock - m_turnAt) / turnFade;
        if (k < 1) {
            trail(canvas, m_turnSpeed, 1 - k);
            lines(canvas, m_turnSpeed, -m_turnDx, -m_turnDy, 1 - k, false);
        }
    }
    const double smoothSpeed = std::hypot(m_sx, m_sy);
    if (smoothSpeed >= 1) {
        trail(canvas, speed, 1);
        // Measuring from the last turn keeps the new lines from bending round the corner. Before
        // any turn the time is -1, so every sample counts.
        measureBack(m_turnAt);
        lines(canvas, speed, -m_sx / smoothSpeed, -m_sy / smoothSpeed, 1, true);
    }
}

// Distances run backwards from the current centre, which takes the one slot the arrays have beyond
// maxSamples. Points within 0.01 of the last one kept are dropped, so the distances strictly rise.
void Streaks::measureBack(double since)
{
    m_backX[0] = m_x;
    m_backY[0] = m_y;
    m_backDist[0] = 0;
    m_backCount = 1;
    for (int i = m_sampleCount - 1; i >= 0; --i) {
        const Sample& s = m_samples[i];
        if (s.time < since)
            break;
        const int last = m_backCount - 1;
        const double d = std::hypot(s.x - m_backX[last], s.y - m_backY[last]);
        if (d < 0.01)
            continue;
        m_backX[m_backCount] = s.x;
        m_backY[m_backCount] = s.y;
        m_backDist[m_backCount] = m_backDist[last] + d;
        ++m_backCount;
    }
}

// Interpolates between the two points around distance s: with distances 0, 10 and 30, s = 15 lies
// a quarter of the way from the second to the third. Past the end there is no point.
std::optional<QPointF> Streaks::back(double s) const
{
    if (m_backCount == 0)
        return std::nullopt;
    if (s <= 0)
        return QPointF(m_backX[0], m_backY[0]);
    for (int i = 1; i < m_backCount; ++i) {
        if (m_backDist[i] >= s) {
            const double span = m_backDist[i] - m_backDist[i - 1];
            const double t = span > 0 ? (s - m_backDist[i - 1]) / span : 1.0;
            return QPointF(m_backX[i - 1] + (m_backX[i] - m_backX[i - 1]) * t,
                m_backY[i - 1] + (m_backY[i] - m_backY[i - 1]) * t);
        }
    }
    return std::nullopt;
}

// A unit vector leading away from the pet, taken from the chord between s - h and s + h, which
// smooths out small kinks. The chord is cut short at either end of the path, but there is no
// direction once s - h lies past the end.
std::optional<QPointF> Streaks::backAt(double s, double h) const
{
    if (m_backCount == 0)
        return std::nullopt;
    const auto from = back(std::max(s - h, 0.0));
    auto to = back(s + h);
    if (!to && s + h > m_backDist[m_backCount - 1])
        to = QPointF(m_backX[m_backCount - 1], m_backY[m_backCount - 1]);
    if (!from || !to)
        return std::nullopt;
    const QPointF d = *to - *from;
    const double length = std::hypot(d.x(), d.y());
    if (length < 0.000001)
        return std::nullopt;
    return d / length;
}

std::optional<QPointF> Streaks::at(double ago) const
{
    const double target = m_clock - ago;
    for (int i = m_sampleCount - 1; i >= 0; --i) {
        const Sample& s = m_samples[i];
        if (s.time > target)
            continue;
        // Newer than the last sample there is nothing to interpolate towards, so its position
        // stands.
        if (i == m_sampleCount - 1)
            return QPointF(s.x, s.y);
        const Sample& next = m_samples[i + 1];
        const double t = clampTo((target - s.time) / std::max(next.time - s.time, 0.000001), 0.0, 1.0);
        return QPointF(s.x + (next.x - s.x) * t, s.y + (next.y - s.y) * t);
    }
    return std::nullopt;
}

double Streaks::bodyRadius(double angleFromUp) const
{
    if (m_shape == BodyShape::circle)
        return m_radius;
    return m_radius * BodyOutline::radius(m_shape, angleFromUp);
}

void Streaks::trail(Canvas& canvas, double speed, double fade)
{
    if (!(speed >= trailSpeed))
        return;
    const double strength = clampTo((speed - trailSpeed) / trailRange, 0.0, 1.0);
    QPointF prev(m_x, m_y);
    for (int i = 1; i <= ghostCount; ++i) {
        const auto p = at(ghostGap * i);
        if (!p)
            break;
        // Opacity and size fall with age: at full strength the first after-image has alpha 0.32
        // and 94% of the radius, while the sixth comes out at alpha 0 and is skipped.
        const double share = static_cast<double>(i) / ghostCount;
        const double alpha = strength * fade * (1 - share) * 0.38;
        if (alpha <= 0.01)
            continue;
        const double gr = m_radius * (1 - 0.34 * share);
        // A thick round-capped stroke joins each after-image to the one before, so that they read
        // as one smear even when far apart.
        m_pen = Paint::stroke(withOpacity(m_color, alpha), 1.7 * gr, StrokeCap::round);
        canvas.drawLine(prev, *p, m_pen);
        m_pen.style = PaintStyle::fill;
        if (m_shape == BodyShape::circle) {
            canvas.drawCircle(*p, gr, m_pen);
        } else {
            BodyOutline::pathInto(m_path, *p, m_shape, gr);
            canvas.drawPath(m_path, m_pen);
        }
        ++m_ghostsDrawn;
        prev = *p;
    }
}

void Streaks::lines(Canvas& canvas, double speed, double dx, double dy, double fade, bool curved)
{
    if (!(speed >= lineSpeed))
        return;
    const double strength = clampTo((speed - lineSpeed) / lineRange, 0.0, 1.0) * fade;
    if (curved) {
        // Replaces the direction passed in with that of the path around the body's edge. Just
        // after a turn the path is still too short for this, and no curved lines appear.
        const auto dir = backAt(m_radius, 0.5 * m_radius);
        if (!dir)
            return;
        dx = dir->x();
        dy = dir->y();
    }
    const double base = 0.05 * speed;
    // Across the motion: the body's reach a quarter turn anticlockwise of the way it moves.
    const double extent = bodyRadius(std::atan2(-dy, -dx));
    for (int i = 0; i < lineCount; ++i) {
        // Multiples of the golden ratio spread the lines evenly without a visible pattern, and the
        // same i gives the same values each frame, so lines do not flicker. The first sits at
        // -0.88 of the extent, the second at about 0.21.
        const double q = golden * i;
        const double lateral = (2 * frac(q) - 1) * extent * 0.88;
        const double length = (0.34 + 0.66 * frac(3 * q)) * std::min(base, 3.4 * m_radius) * fade;
        if (length < 2)
            continue;
        // Finds the body's back edge in two steps: a circle gives a first point, whose angle gives
        // the outline's real radius there. The 0.85 starts the line a little inside: on a circle
        // of radius 50, lateral 30 gives 40, then 34.
        double v = std::sqrt(std::max(m_radius * m_radius - lateral * lateral, 0.0));
        const double px = lateral * -dy + v * dx;
        const double py = lateral * dx + v * dy;
        const double edge = bodyRadius(std::atan2(px, -py));
        v = 0.85 * std::sqrt(std::max(edge * edge - lateral * lateral, 0.0));
        const double alpha = (0.35 + 0.65 * frac(7 * q)) * strength * 0.88;
        if (alpha <= 0.01)
            continue;
        m_path.clear();
        if (curved) {
            int points = 0;
            for (int j = 0; j < curvePoints; ++j) {
                const double w = v + length * j / (curvePoints - 1);
                const auto p = back(w);
                const auto n = backAt(w, 0.5 * m_radius);
                if (!p || !n)
                    break;
                // Shifting each point along the path's own normal keeps the line at a constant
                // distance beside it through bends.
                const QPointF shifted = *p + QPointF(-n->y(), n->x()) * lateral;
                if (points++ == 0)
                    m_path.moveTo(shifted);
                else
                    m_path.lineTo(shifted);
            }
            if (points < 2)
                continue;
        } else {
            const QPointF start(m_x + lateral * -dy + v * dx, m_y + lateral * dx + v * dy);
            m_path.moveTo(start);
            m_path.lineTo(start + QPointF(dx, dy) * length);
        }
        // Bevelled: the joins of a line this thin bend too little to show round, and Qt
        // builds and flattens an arc for each round one.
        m_pen = Paint::stroke(withOpacity(lineShadow, (64.0 / 255) * alpha), 0.121 * m_radius, StrokeCap::round,
            StrokeJoin::bevel);
        canvas.drawPath(m_path, m_pen);
        // The same path again in white at less than half the width, which leaves the shadow
        // showing as a rim on both sides.
        m_pen.color = withOpacity(0xFFFFFFFF, alpha);
        m_pen.strokeWidth = 0.055 * m_radius;
        canvas.drawPath(m_path, m_pen);
        ++m_linesDrawn;
    }
}

}
