/*
 * Turns a hand's pose value into angle, curl, pinch, scale and flip, and turns a layout holding
 * such numbers into a ring of points that can sit on the body's edge. Points are shaped in design
 * units with the root at x = 0 and the tip towards +x, then bent, scaled and pulled to the edge.
 * Edges are kept as (along, across), the vertical distance from the root and the distance outward,
 * until clipPolygonInto swaps them to (across, along). Results go into buffers that are cleared
 * first, so callers can reuse them. The only lasting state is the built-in outline, made on first
 * use.
 */
#include "pet/rig/procedural/hand_layout.h"

#include "pet/style/style_parts.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo::hands {
namespace {

constexpr double pi = std::numbers::pi;

// The mitten as three cubic segments sharing their ends: back of the hand, round the
// tip, along the palm.
constexpr std::array<QPointF, 10> mittenControls { {
    { 0, -8 },
    { 14, -13 },
    { 35, -17 },
    { 44, -8 },
    { 54, 2 },
    { 45, 16 },
    { 33, 16 },
    { 20, 16 },
    { 9, 11 },
    { 0, 9 },
} };
// Three segments give 3 * 10 + 1 = 31 points, which boundarySize has to hold.
constexpr int samplesPerSegment = 10;

// Hands pointing this much from level start to stand upright (radians).
constexpr double uprightFrom = 0.5;
constexpr double uprightAt = 1.0;
// A hand lowered below rest turns this many radians per unit.
constexpr double lowerTurn = 0.6;
// Past the raised value the hand overshoots over this much more of the channel.
constexpr double overshootSpan = 0.28;
// Radians added at full overshoot for an upright hand; poseFor doubles it for a level one.
constexpr double overshootTurn = 0.17;
// An upright hand has this curl at the raised value and gains overshootCurl on top at full
// overshoot, 2.5 in all.
constexpr double raisedCurl = 0.95;
constexpr double overshootCurl = 1.55;

// A turned-over hand never flattens below this share of its width.
constexpr double thinnest = 0.2;
// Design units of the wobble a hand shows while it turns over.
constexpr double turnWobble = 3.5;
// Design units from the root over which the pinch fades out.
constexpr double pinchReach = 22.0;
// Design units from the root over which points follow the root corners onto the edge.
constexpr double rootBlend = 11.0;
// Half height of the mitten's root line, which a club scales to its own.
constexpr double rootHalf = 9.0;
// Depth of the rounded root as a share of its half height: 0.9 * 9 = 8.1 design units behind the
// root line.
constexpr double rootCap = 0.9;
// Canvas units either side of a point that measure the edge's slope.
constexpr double slopeStep = 4.0;
constexpr int edgePulls = 2;

QPointF cubicAt(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    // At t = 0 this gives p0 exactly, so the first outline point keeps x = 0, which placeInto
    // tests for without a tolerance.
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double signOf(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Appends the five points that close an outline along x = 0, from its last point's
// height back toward its first's.
template<typename Out>
void appendRoot(Out&& push, QPointF first, QPointF last)
{
    // Dividing by rootPoints + 1 leaves out both corners, which the outline already holds. From y
    // = 9 to -8 with five points the steps are 17 / 6, so the first lands near 6.17.
    for (int i = 1; i <= rootPoints; ++i)
        push(QPointF(0, last.y() + (first.y() - last.y()) * i / (rootPoints + 1)));
}

}

const std::array<QPointF, boundarySize>& boundary()
{
    static const std::array<QPointF, boundarySize> points = [] {
        std::array<QPointF, boundarySize> out {};
        int n = 0;
        for (int segment = 0; segment < 3; ++segment) {
            const QPointF* c = &mittenControls[3 * segment];
            // Each segment stops short of its end, because the next one starts there; a doubled
            // point would upset the even spacing.
            for (int k = 0; k < samplesPerSegment; ++k)
                out[n++] = cubicAt(c[0], c[1], c[2], c[3], static_cast<double>(k) / samplesPerSegment);
        }
        // The last end is copied, not computed, so it too sits at exactly x = 0.
        out[n] = mittenControls.back();
        return out;
    }();
    return points;
}

// The outline comes first and the root points follow it, so an index of boundarySize or more means
// a root point.
const std::array<QPointF, sourceSize>& source()
{
    static const std::array<QPointF, sourceSize> points = [] {
        std::array<QPointF, sourceSize> out {};
        const auto& outline = boundary();
        std::copy(outline.begin(), outline.end(), out.begin());
        int n = boundarySize;
        appendRoot([&](QPointF p) { out[n++] = p; }, outline.front(), outline.back());
        return out;
    }();
    return points;
}

// Gives a custom outline the same layout as source(). The outline must not view `out` itself,
// which is cleared before the outline is read.
void sourceInto(std::vector<QPointF>& out, std::span<const QPointF> outline)
{
    out.clear();
    if (outline.empty())
        return;
    out.insert(out.end(), outline.begin(), outline.end());
    appendRoot([&](QPointF p) { out.push_back(p); }, outline.front(), outline.back());
}

// Starts and stops with no speed and no acceleration, and holds 0 and 1 outside the range; the
// midpoint 0.5 maps to 0.5.
double ease(double x)
{
    const double t = clampTo(x, 0.0, 1.0);
    return t * t * t * (t * (6 * t - 15) + 10);
}

// Compares sines, so an angle past a quarter turn counts as its mirror image. A raised angle of
// 0.7 gives (0.644 - 0.479) / (0.841 - 0.479), about 0.46.
double uprightOf(const HandSpec& spec)
{
    const double from = std::sin(uprightFrom);
    return clampTo((std::sin(std::abs(spec.raisedAngle)) - from) / (std::sin(uprightAt) - from), 0.0, 1.0);
}

HandPose poseFor(const HandSpec& spec, double value)
{
    const double v = finiteOr(value, 0.0);
    // A swinging hand only turns, in proportion to the value and without limit; raising, growing
    // and flipping don't apply to it.
    if (spec.swing != 0)
        return { .angle = spec.restAngle - spec.swing * v, .curl = spec.curl, .pinch = 0, .scale = 1, .flip = 0 };
    const double raise = clampTo(v / raisedValue, 0.0, 1.0);
    const double grown = ease(v / grownValue);
    const double raised = ease(raise);
    // Negative until the raised value is reached, so the hand lags a little on its way up. It is 0
    // at raisedValue, where the angle is exactly raisedAngle.
    const double over = clampTo((v - raisedValue) / overshootSpan, -1.0, 1.0);
    const double up = uprightOf(spec);
    // Below zero the hand turns the other way: a value of -0.5 adds 0.3 radians to the rest angle.
    // Both branches give restAngle at 0, so there is no jump.
    double angle = v < 0
        ? spec.restAngle - lowerTurn * v
        : spec.restAngle + (spec.raisedAngle - spec.restAngle) * raised + over * raised * overshootTurn * (2 - up);
    // Turned over past a quarter turn, the hand points the other way.
    if (std::cos(spec.flip * (1 - grown) * pi) < 0)
        angle = pi - angle;
    // A fully level hand keeps spec.curl throughout, since the two shares add up to it; an upright
    // one moves from spec.curl to the raised curl.
    const double curl = spec.curl * (1 - raise)
        + raise * ((over * raised * overshootCurl + raisedCurl) * up + spec.curl * (1 - up));
    return { .angle = angle,
        .curl = curl,
        .pinch = spec.pinch * (1 - grown),
        .scale = spec.restScale + (1 - spec.restScale) * grown,
        .flip = spec.flip * (1 - grown) };
}

QPointF rootFor(const HandSpec& spec, const TextureSpec& texture, Side side)
{
    switch (side) {
    case Side::left:
        return spec.root;
    case Side::right:
        // A right root of exactly (0, 0) counts as unset and is mirrored from the left: x = 30 on
        // a texture 100 wide becomes 70.
        if (spec.rightRoot.isNull())
            return { texture.width - spec.root.x(), spec.root.y() };
        return spec.rightRoot;
    }
    return spec.root;
}

// Writes the edge relative to the root, scaled by k, in the order given. edgeAt searches it from
// the front, so the points have to run by increasing y.
void edgeInto(std::vector<QPointF>& out, const HandSpec& spec, Side side, const TextureSpec& texture, double k)
{
    out.clear();
    if (side == Side::right && !spec.rightEdge.empty()) {
        const QPointF root = rootFor(spec, texture, Side::right);
        for (const QPointF& q : spec.rightEdge)
            out.emplace_back((q.y() - root.y()) * k, (q.x() - root.x() - spec.edgeOffset) * k);
        return;
    }
    // The left edge, mirrored for a right hand without its own: the right hand's frame is
    // the left one's mirror image, so across grows away from the body on both sides.
    const QPointF root = spec.root;
    // With the root at x = 40, an edge point at x = 30, an offset of 2 and k = 0.5, across is (40
    // - 30 - 2) * 0.5 = 4.
    for (const QPointF& q : spec.edge)
        out.emplace_back((q.y() - root.y()) * k, (root.x() - q.x() - spec.edgeOffset) * k);
}

// Interpolates between neighbours and holds the end values beyond them. Points (0, 2) and (10, 6)
// give 4 at 5. Where two points share an along, the first answers for it and the second starts the
// next stretch.
double edgeAt(std::span<const QPointF> edge, double along)
{
    if (edge.empty())
        return 0.0;
    if (along <= edge.front().x())
        return edge.front().y();
    for (std::size_t i = 1; i < edge.size(); ++i) {
        const QPointF& a = edge[i - 1];
        const QPointF& b = edge[i];
        if (along <= b.x()) {
            const double span = b.x() - a.x();
            return span > 0 ? a.y() + (b.y() - a.y()) * (along - a.x()) / span : b.y();
        }
    }
    return edge.back().y();
}

// Fills `out` with the outline followed by its root points, in the hand's own frame, where it lies
// along x before the turn by layout.angle. `scratch` is used for a custom shape and must be
// neither `out` nor the shape's storage.
void placeInto(std::vector<QPointF>& out, std::vector<QPointF>& scratch, const HandLayout& layout)
{
    out.clear();
    const bool custom = !layout.shape.empty();
    std::span<const QPointF> outline = boundary();
    std::span<const QPointF> src = source();
    if (custom) {
        sourceInto(scratch, layout.shape);
        outline = layout.shape;
        src = scratch;
    }
    const double xs = layout.xScale;
    const double ys = layout.yScale;
    // Written as a negation so that NaN is refused too; `out` then stays empty.
    if (!(xs > 0) || !(ys > 0))
        return;
    // A custom outline is drawn as given.
    const double club = custom ? 0.0 : layout.club;
    const double pinch = custom ? 0.0 : layout.pinch;
    const double curl = custom ? 0.0 : layout.curl;

    const std::size_t outlineSize = outline.size();
    const std::size_t n = src.size();
    // The floor keeps the sign, so a hand halfway over is 0.2 wide and never a line. Past halfway
    // the negative width mirrors it, which together with poseFor's swapped angle keeps its
    // direction but changes the palm's side.
    double cosA = std::cos(layout.flip * pi);
    if (std::abs(cosA) < thinnest)
        cosA = cosA < 0 ? -thinnest : thinnest;
    const double wob = std::sin(layout.flip * pi) * turnWobble;
    const double cc = std::cos(layout.angle);
    const double sc = std::sin(layout.angle);
    const double reach = halfWidth * ys;
    const double v = std::min(club, 1.0) * halfWidth;
    const bool oval = layout.oval > 0;
    // The tip's radius along x. Dividing by xs and multiplying by ys cancels the uneven scales, so
    // an oval of 1 makes a true circle on the canvas.
    const double e = oval ? halfWidth * ys / xs * layout.oval : halfWidth;
    const double f = designLength - e;
    const double g = sc > 0 ? 1.0 : -1.0;

    // A toe traces the club's outline along an arc: which outline points lie on it, and
    // the arc's start and end angles.
    const bool toeArc = club > 0 && oval && layout.toe;
    const double toeE = clampTo(2 * std::min(club, 1.0) - 1, 0.0, 1.0);
    // Where the toe's arc meets the side away from g. At club 0.75, toeE is 0.5 and the arc ends
    // at y = -0.75 * g * halfWidth, just the height of the straight part there.
    const double toeBack = designLength - e - e * std::sqrt(std::max(0.0, 1 - toeE * toeE));
    const auto isToe = [&](std::size_t i) {
        if (!toeArc || i >= outlineSize)
            return false;
        const QPointF& p = outline[i];
        return p.x() > (p.y() * g > 0 ? designLength - e : toeBack);
    };
    std::size_t toeCount = 0;
    double toeStart = 0.0;
    double toeEnd = 0.0;
    if (toeArc) {
        bool first = true;
        const double a1 = g * pi / 2;
        const double a2 = -g * (pi - std::asin(toeE));
        // A counting pass has to come first: each toe point's angle depends on how many share the
        // arc, and its direction on which side the outline enters.
        for (std::size_t i = 0; i < outlineSize; ++i) {
            if (!isToe(i))
                continue;
            if (first) {
                const bool onG = outline[i].y() * g > 0;
                toeStart = onG ? a1 : a2;
                toeEnd = onG ? a2 : a1;
                first = false;
            }
            ++toeCount;
        }
    }

    out.resize(n);
    QPointF upperShift;
    QPointF lowerShift;
    std::size_t toeRank = 0;
    const auto placePoint = [&](std::size_t i) {
        double x = src[i].x();
        double y = src[i].y();
        // Narrows the hand towards its root: with a pinch of 0.4, heights are multiplied by 0.6 at
        // x = 0, by 0.8 at 11 and left alone from 22 on.
        y *= 1 - pinch * (1 - std::min(1.0, x / pinchReach));
        if (club > 0) {
            if (x == 0) {
                y = v * y / rootHalf;
            } else if (toeArc) {
                if (isToe(i)) {
                    // The last outline point is placed early but is the last of the toe.
                    const std::size_t rank = i + 1 == outlineSize ? toeCount - 1 : toeRank++;
                    const double share = toeCount > 1 ? static_cast<double>(rank) / (toeCount - 1) : 0.0;
                    const double phi = toeStart + (toeEnd - toeStart) * share;
                    x = f + e * std::cos(phi);
                    y = g * (v - halfWidth) + halfWidth * std::sin(phi);
                } else {
                    y = signOf(y) * v;
                }
            } else if (layout.toe && !oval && y * g > 0) {
                // On side g the tip is a quarter ellipse, halfWidth long and v high, so it meets
                // the straight part at height v with no step.
                if (x > f) {
                    const double rho = std::hypot(x - f, y);
                    x = f + halfWidth * (x - f) / rho;
                    y = v * y / rho;
                } else {
                    y = signOf(y) * v;
                }
            } else {
                const double stretch = oval ? e / halfWidth : 1.0;
                // The limit is where the round tip crosses height v. A club of 1 starts it at f
                // and makes an even capsule; a thinner one starts earlier, so a wider round head
                // sits on a narrow stem.
                if (x > f - stretch * std::sqrt(std::max(halfWidth * halfWidth - v * v, 0.0))) {
                    const double rho = oval
                        ? std::sqrt((x - f) * (x - f) / (e * e) + y * y / (halfWidth * halfWidth))
                        : std::hypot(x - f, y) / halfWidth;
                    if (rho > 0) {
                        // Dividing by rho slides the point along its ray from the tip's centre
                        // onto the ellipse; the centre itself has no ray and stays.
                        x = f + (x - f) / rho;
                        y = y / rho;
                    }
                } else {
                    y = signOf(y) * v;
                }
            }
        }
        if (layout.capRoot && x == 0 && i >= outlineSize) {
            const double r = club > 0 ? v : rootHalf;
            // The max keeps a custom root taller than rootHalf from giving NaN. A point moved
            // behind the root line no longer has x = 0 and so skips the pull onto the edge.
            x = -rootCap * std::sqrt(std::max(0.0, r * r - y * y));
            if (oval)
                x *= ys / xs * layout.oval;
        }
        const double along = x / designLength;
        // Leans each cross-section by 0.48 of the bend's slope, so the hand seems to bend rather
        // than shear. The bracket over designLength is the derivative of the bend in the next
        // line.
        const double bx = (x - y * (curl * (6 * along + 33 * along * along) / designLength) * 0.48) * xs;
        // The bend is zero at the root and grows towards the tip: a curl of 1 moves the middle by
        // 2.125 design units and the tip by 14.
        const double by = (curl * (3 * along * along + 11 * along * along * along) + y) * ys;
        // Turned over about the body's vertical: squeezed across in the root frame.
        const double rx = (bx * cc - by * sc) * cosA;
        const double ry = bx * sc + by * cc;
        // Turns back by the same angle, so without a flip the two rotations cancel out.
        QPointF point(rx * cc + ry * sc, -rx * sc + ry * cc);
        double wobble = wob * std::sin(static_cast<double>(i) * 2 * pi / static_cast<double>(n - 1)) * xs;
        if (layout.attached) {
            // Only points at exactly x = 0 are pulled; a custom outline that starts elsewhere
            // leaves its corner shift at zero.
            if (x == 0) {
                double k = point.x() * sc + point.y() * cc;
                double across = point.x() * cc - point.y() * sc;
                // Each pull moves the point square to the edge. With a slope of 0.75 and a gap of
                // 5, q is 1.25 and d is 4: k grows by 2.4, across falls by 3.2, and the edge rises
                // 1.8 to meet it. A straight edge needs one pull; a curved one gains from the
                // second.
                for (int pull = 0; pull < edgePulls; ++pull) {
                    double slope = std::tan(layout.edgeTilt);
                    double at = layout.edgeOffset + slope * k;
                    if (layout.edge.size() >= 2) {
                        at = edgeAt(layout.edge, k);
                        slope = (edgeAt(layout.edge, k + slopeStep) - edgeAt(layout.edge, k - slopeStep)) / (2 * slopeStep);
                    }
                    const double q = std::sqrt(slope * slope + 1);
                    // Limits each pull to half the hand's width, so a distant edge can't stretch
                    // the root far out of shape.
                    const double d = clampTo((across - at) / q, -reach, reach);
                    k += d * slope / q;
                    across -= d / q;
                }
                const QPointF pulled(across * cc + k * sc, -across * sc + k * cc);
                if (i == 0)
                    upperShift = pulled - point;
                if (i + 1 == outlineSize)
                    lowerShift = pulled - point;
                point = pulled;
                wobble = 0;
            } else if (x > 0 && x < rootBlend) {
                const double s = ease(1 - x / rootBlend);
                // Points in the outline's first half follow the first corner and the rest the
                // last. At x = 5.5 the share is one half, which spreads the corner's move instead
                // of leaving a kink.
                point += s * (2 * i < outlineSize ? upperShift : lowerShift);
                wobble *= 1 - s;
            }
        }
        out[i] = QPointF(point.x() + wobble, point.y());
    };
    // Both root corners first, so the points near the root can follow them.
    if (n == 0)
        return;
    placePoint(0);
    if (outlineSize > 1)
        placePoint(outlineSize - 1);
    for (std::size_t i = 1; i < n; ++i) {
        if (i != outlineSize - 1)
            placePoint(i);
    }
}

// Uses the inner points as control points and the midpoints between them as joins, which makes the
// curve smooth. It passes through the first and last points but cuts inside the others.
void outlineInto(QPainterPath& out, std::span<const QPointF> points, bool close)
{
    out.clear();
    if (points.empty())
        return;
    out.moveTo(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        out.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    if (points.size() > 1)
        out.lineTo(points.back());
    if (close)
        out.closeSubpath();
}

// Builds the region outward of the body's edge. `far` has to exceed the reach of both edge and
// hand, or the sides would cross or cut the hand off.
void clipPolygonInto(
    std::vector<QPointF>& out, std::span<const QPointF> edge, double offset, double tilt, double shift, double far)
{
    out.clear();
    if (edge.size() < 2) {
        const double slope = std::tan(tilt);
        out.emplace_back(offset - slope * far, -far);
        out.emplace_back(offset + slope * far, far);
    } else {
        // The line through two edge points (along, across), extended to `along`.
        const auto extended = [](QPointF a, QPointF b, double along) {
            const double span = b.x() - a.x();
            const double across = span != 0 ? a.y() + (b.y() - a.y()) * (along - a.x()) / span : a.y();
            return QPointF(across, along);
        };
        // The end segments are carried on in their own direction, unlike in edgeAt, which holds
        // the end values.
        out.push_back(extended(edge[0], edge[1], -far));
        for (const QPointF& p : edge)
            out.emplace_back(p.y(), p.x());
        out.push_back(extended(edge[edge.size() - 2], edge[edge.size() - 1], far));
    }
    // Done before the far corners are added, so the shift moves the edge but not the outer side.
    for (QPointF& p : out)
        p.rx() -= shift;
    out.emplace_back(far, far);
    out.emplace_back(far, -far);
}

// Joins the corners with straight lines, so the clip follows the same segments that edgeAt
// measures. `scratch` holds the polygon afterwards and must not be the storage behind `edge`.
void clipInto(QPainterPath& out, std::vector<QPointF>& scratch, std::span<const QPointF> edge, double offset,
    double tilt, double shift, double far)
{
    clipPolygonInto(scratch, edge, offset, tilt, shift, far);
    out.clear();
    if (scratch.empty())
        return;
    out.moveTo(scratch.front());
    for (std::size_t i = 1; i < scratch.size(); ++i)
        out.lineTo(scratch[i]);
    out.closeSubpath();
}

}
