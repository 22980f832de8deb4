/*
 * Paints the emote that the pose asks for, and tells beforehand which area that painting can
 * cover. Both paths read the same progress and seed, apply the same early exits and take positions
 * from the same layout functions, so a change to a symbol's shape or size has to be made in both.
 * Painting moves the canvas to each symbol and draws it about the origin. The shapes are built in
 * one shared scratch path, which each step refills and draws before the next one needs it.
 */
#include "pet/rig/procedural/emote_part.h"

#include "pet/core/pose.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/face_reach.h"
#include "pet/rig/pose_figures.h"
#include "pet/rig/procedural/ambient_glyphs.h"
#include "pet/rig/procedural/emote_layout.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
constexpr Argb white = 0xFFFFFFFF;
constexpr Argb heartColour = 0xFFFF4D6D;
constexpr Argb tearColour = 0xFF6EC6FF;
constexpr Argb sweatColour = 0xFF90CAF9;
constexpr Argb glowColour = 0xFFFFE082;
constexpr Argb boltColour = 0xFFFFF3C4;
constexpr std::array<Argb, 6> confettiColours { 0xFFFF4545, 0xFFFFC83D, 0xFF4FC3F7, 0xFF7F0099, 0xFF66BB6A,
    0xFFFF9CC2 };

// The lightning's three passes, widest and faintest first, in face units.
struct BoltPass {
    // Width at the root in face units; the spine uses it in full and the branches use half.
    double width;
    // Added to the spine only, nine tenths of it: the first pass is 0.36 + 0.9 x 0.24 = 0.576 u
    // wide at the root.
    double extra;
    Argb colour;
    // Multiplied by the bolt's level when painted, so all passes flicker together.
    double alpha;
};
constexpr std::array<BoltPass, 3> boltPasses { {
    { 0.36, 0.24, glowColour, 0.26 },
    { 0.16, 0.0, boltColour, 0.9 },
    { 0.062, 0.0, white, 1.0 },
} };

// A heart of size 1 lies within this distance of its place, however turned.
double heartReach()
{
    // Measured once, on first use. The control points enclose the curve, so the farthest corner of
    // their box bounds the heart at any turn. Callers multiply by the heart's size, which needs
    // the path to grow in proportion to it.
    static const double reach = [] {
        QPainterPath path;
        EyeMarks::heartPathInto(path, QPointF(0, 0), 1);
        const QRectF box = path.controlPointRect();
        return std::max({ std::hypot(box.left(), box.top()), std::hypot(box.right(), box.top()),
            std::hypot(box.left(), box.bottom()), std::hypot(box.right(), box.bottom()) });
    }();
    return reach;
}

// The spirals' two coils: where coil i centres, which way it turns, and its outer radius in
// face units; a coil's ribbon is at most `spiralHalfWidth` face units wide on either side.
struct SpiralCoil {
    QPointF centre;
    double turn;
    double size;
};
constexpr double spiralHalfWidth = 0.045;
// Used for both painting and the covered area, so the two cannot drift apart. The coils sit on
// either side of the face, turn opposite ways and bob a little with the progress.
SpiralCoil spiralCoil(QPointF c, double u, double p, double r, int i)
{
    const double o = i == 0 ? 1.0 : -1.0;
    return { QPointF(c.x() + o * u * (1.12 + 0.08 * emote::jitter(r, i + 1)),
                 c.y() - u * (1.5 + 0.11 * emote::jitter(r, i + 5)) + 0.07 * u * std::sin(6 * p + 2.1 * i)),
        o, 0.4 + 0.05 * emote::jitter(r, 3 * i) + 0.05 * i };
}

// The spirals' four dots: the largest radius, in face units, and where dot i circles.
constexpr double spiralDotReach = 0.05;
// The dots start a quarter turn apart and circle on a flat ellipse about a point 1.5 u above the
// face centre, while their distance pulses.
QPointF spiralDot(QPointF c, double u, double p, double r, int i)
{
    const double angle = 5.2 * p + i * pi / 2 + 0.6 * emote::jitter(r, i + 9);
    const double rho = u * (1.5 + 0.22 * std::sin(4 * p + i));
    return { c.x() + 1.35 * rho * std::cos(angle), c.y() - 1.5 * u + 0.5 * rho * std::sin(angle) };
}

QRectF around(QPointF centre, double radius)
{
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

// Where paintDrop's drop lies: the outline spans one size across and 2.1 above to 1.15 below
// its centre, squeezed across and stretched along by the stretch.
QRectF dropBox(QPointF at, double size, double stretch)
{
    // For size 1 and stretch 2 the box is 1 wide and runs from 4.2 above to 2.3 below. It has to
    // follow both dropPathInto and the scaling in paintDrop.
    const double across = size / stretch;
    return QRectF(at.x() - across, at.y() - 2.1 * size * stretch, 2 * across, 3.25 * size * stretch);
}

// Moves the canvas to a symbol's place and turn until the scope ends.
class AtMark {
public:
    // The canvas is saved by the member initialiser, before the body moves anything. Moving before
    // turning makes the symbol turn about its own place. Keep the object as a named local: an
    // unnamed one would restore the canvas at once.
    AtMark(Canvas& canvas, QPointF at, double turn)
        : m_saved(canvas)
    {
        canvas.translate(at);
        if (turn != 0)
            canvas.rotate(turn);
    }

private:
    CanvasSave m_saved;
};

}

// Builds the drop from its tip, 2.1 z above the centre, down the right side, round the bottom and
// back up the left. The half circle has radius z and its middle lies 0.15 z below the centre, so
// it starts just where the first curve ends and no joining line appears. That also sets the lowest
// point at 1.15 z, which dropBox relies on.
void dropPathInto(QPainterPath& out, QPointF centre, double z)
{
    const double x = centre.x();
    const double y = centre.y();
    out.clear();
    out.moveTo(x, y - 2.1 * z);
    out.cubicTo(x + 0.34 * z, y - 1.1 * z, x + z, y - 0.25 * z, x + z, y + 0.15 * z);
    // The half circle below, from the right through the bottom to the left.
    out.arcTo(QRectF(x - z, y + 0.15 * z - z, 2 * z, 2 * z), 0, -180);
    out.cubicTo(x - z, y - 0.25 * z, x - 0.34 * z, y - 1.1 * z, x, y - 2.1 * z);
    out.closeSubpath();
}

ChannelSet EmotePart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::emote));
    set.set(indexOf(Channel::emoteSeed));
    return set;
}

void EmotePart::paint(const PartContext& context) const
{
    const Emote emote = PoseFigures(context.pose).emoteFigure();
    if (emote == Emote::none)
        return;
    // A progress that is not finite becomes 0, where the fade is 0 as well.
    const double p = clampTo(finiteOr(context.pose[Channel::emote], 0.0), 0.0, 1.0);
    const double r = finiteOr(context.pose[Channel::emoteSeed], 0.0);
    // The tear is let through because its alpha does not use this fade: it is still splashing when
    // the fade has nearly run out.
    if (emote != Emote::tear && emote::fade(p) <= emote::fadeFloor)
        return;
    Canvas& canvas = context.canvas;
    const QPointF c = context.frame.centre;
    const double u = context.frame.unit;
    // Written as a negation so that a NaN unit is turned away too.
    if (!(u > 0))
        return;
    const Argb ink = static_cast<Argb>(context.config.highlightColor & 0xFFFFFFFF);
    switch (emote) {
    case Emote::hearts:
        paintHearts(canvas, c, u, p, r);
        break;
    case Emote::sparkles:
        paintSparkles(canvas, c, u, p, r, ink);
        break;
    case Emote::tear:
        paintTear(canvas, c, u, p, r);
        break;
    case Emote::sweat:
        paintSweat(canvas, c, u, p, r);
        break;
    case Emote::zzz:
        paintZs(canvas, c, u, p, r);
        break;
    case Emote::note:
        paintNotes(canvas, c, u, p, r, ink);
        break;
    case Emote::lightning:
        paintLightning(canvas, c, u, p, r);
        break;
    case Emote::spiral:
        paintSpirals(canvas, c, u, p, r, ink);
        break;
    case Emote::question:
    case Emote::exclaim:
        paintMark(canvas, emote == Emote::question, c, u, p, r, ink);
        break;
    case Emote::confetti:
        paintConfetti(canvas, c, u, p);
        break;
    // The weather emotes are shown by the ambient effects, not here.
    case Emote::none:
    // Without a default label, a compiler that checks switches can point out an Emote value added
    // later. The switch in reach needs the same new case.
    case Emote::raindrops:
    case Emote::snowflakes:
    case Emote::sunbeam:
    case Emote::fogbank:
    case Emote::stars:
        break;
    }
}

// An empty rectangle means that nothing will be drawn; no value means that the area is unknown, so
// callers must keep the two apart. Each case repeats the layout calls of the matching paint method
// and bounds the symbols by circles or boxes that hold at any turn. Too small an area would leave
// out part of what paint draws.
std::optional<QRectF> EmotePart::reach(const PartContext& context) const
{
    const Emote emote = PoseFigures(context.pose).emoteFigure();
    const double p = clampTo(finiteOr(context.pose[Channel::emote], 0.0), 0.0, 1.0);
    const double r = finiteOr(context.pose[Channel::emoteSeed], 0.0);
    const QPointF c = context.frame.centre;
    const double u = context.frame.unit;
    // The same exits as in paint, joined into one test.
    if (emote == Emote::none || (emote != Emote::tear && emote::fade(p) <= emote::fadeFloor) || !(u > 0))
        return QRectF();
    // Starts null, and uniting with a null rectangle gives the other one, so the origin is not
    // pulled into the area.
    QRectF area;
    switch (emote) {
    case Emote::hearts: {
        const int n = emote::heartCount(r);
        for (int i = 0; i < n; ++i) {
            const emote::Mark heart = emote::heart(i, n, c, u, p, r);
            area |= around(heart.at, heartReach() * heart.size);
        }
        break;
    }
    case Emote::sparkles: {
        // A star's tips lie on its outer radius, the rest within.
        const int n = emote::sparkleCount(r);
        for (int i = 0; i < n; ++i) {
            const emote::Sparkle star = emote::sparkle(i, n, c, u, p, r);
            area |= around(star.mark.at, star.mark.size);
        }
        break;
    }
    case Emote::tear: {
        const emote::Tear tear = emote::tear(c, u, p, r);
        if (tear.trailAlpha > 0) {
            // Half the line's width, for its round ends and sides. The rectangle is normalized
            // because the trail can point upward: as the fall starts, its lower end is 0.12 - 0.25
            // = -0.13 u from the top, which would give a negative height.
            const double cap = emote::tearTrailWidth * u / 2;
            area |= QRectF(tear.trail.p1(), tear.trail.p2()).normalized().adjusted(-cap, -cap, cap, cap);
        }
        if (tear.hasDrop)
            area |= dropBox(tear.drop.at, tear.drop.size, tear.drop.stretch);
        if (tear.splashing) {
            for (const emote::Dot& dot : tear.splash) {
                if (dot.radius > 0)
                    area |= around(dot.centre, dot.radius);
            }
        }
        break;
    }
    case Emote::sweat: {
        const int n = emote::sweatCount(r);
        for (int i = 0; i < n; ++i) {
            const emote::Drop drop = emote::sweat(i, c, u, p, r);
            area |= dropBox(drop.at, drop.size, drop.stretch);
        }
        break;
    }
    case Emote::zzz:
        for (int i = 0; i < emote::zCount; ++i) {
            const emote::Mark z = emote::sleepZ(i, c, u, p, r);
            area |= around(z.at, zReach * z.size);
        }
        break;
    case Emote::note:
        for (int i = 0; i < emote::noteCount; ++i) {
            const emote::Mark note = emote::note(i, c, u, p, r);
            area |= around(note.at, noteReach * note.size);
        }
        break;
    case Emote::lightning: {
        // Matches the exit in paintLightning, so the dark gaps between flashes report an empty
        // area.
        if (emote::bolt(p).level <= emote::fadeFloor)
            break;
        // Every point of the spine and its branches, however far the bolt has grown, and
        // around them the widest pass's half width.
        const auto spine = emote::boltSpine(c, u, r);
        QPointF low = spine[0];
        QPointF high = spine[0];
        const auto take = [&](QPointF point) {
            low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
            high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
        };
        for (const QPointF& point : spine)
            take(point);
        for (int j = 0; j < emote::branchCount; ++j) {
            for (const QPointF& point : emote::boltBranch(spine, j, u).span())
                take(point);
        }
        const BoltPass& widest = boltPasses.front();
        // Takes all of the extra width, 0.3 u on each side, where the painted spine has 0.288 u at
        // its root. The small surplus is harmless.
        const double half = 0.5 * (widest.width + widest.extra) * u;
        area = QRectF(low, high).adjusted(-half, -half, half, half);
        break;
    }
    case Emote::spiral: {
        for (int i = 0; i < 2; ++i) {
            const SpiralCoil coil = spiralCoil(c, u, p, r, i);
            // The ribbon's middle line ends at the coil's size from its centre, so the half width
            // is added on top.
            area |= around(coil.centre, u * (std::abs(coil.size) + spiralHalfWidth));
        }
        // Uses the largest radius; the painted dots pulse between a fifth of it and all of it.
        for (int i = 0; i < 4; ++i)
            area |= around(spiralDot(c, u, p, r, i), spiralDotReach * u);
        break;
    }
    case Emote::question:
    case Emote::exclaim:
        // Either mark and its dot lie within 0.58 u of the centre before the pop scales them.
        area = around(emote::markCentre(c, u, r), 0.6 * u * std::abs(emote::markPop(p)));
        break;
    case Emote::confetti:
        for (int i = 0; i < emote::confettiCount; ++i) {
            const emote::Mark piece = emote::confetti(i, c, u, p);
            // Half the diagonal of the piece covers it at any turn: sides of 0.2 u and 0.11 u give
            // about 0.114 u. The height is repeated from paintConfetti and has to match it.
            if (piece.alpha > 0)
                area |= around(piece.at, std::hypot(piece.size, 0.11 * u) / 2);
        }
        break;
    case Emote::none:
    case Emote::raindrops:
    case Emote::snowflakes:
    case Emote::sunbeam:
    case Emote::fogbank:
    case Emote::stars:
        break;
    }
    if (area.isEmpty())
        return QRectF();
    const QRectF inked = face_reach::inked(area);
    // A layout gone non-finite cannot be told.
    if (!std::isfinite(inked.left()) || !std::isfinite(inked.top()) || !std::isfinite(inked.right())
        || !std::isfinite(inked.bottom()))
        return std::nullopt;
    return inked;
}

void EmotePart::paintHearts(Canvas& canvas, QPointF c, double u, double p, double r) const
{
    const int n = emote::heartCount(r);
    for (int i = 0; i < n; ++i) {
        const emote::Mark heart = emote::heart(i, n, c, u, p, r);
        const AtMark at(canvas, heart.at, heart.turn);
        // The size goes into the path instead of the canvas scale, and the place and turn come
        // from the canvas.
        EyeMarks::heartPathInto(m_path, QPointF(0, 0), heart.size);
        canvas.drawPath(m_path, Paint::fill(withOpacity(heartColour, heart.alpha)));
    }
}

void EmotePart::paintSparkles(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const
{
    const int n = emote::sparkleCount(r);
    for (int i = 0; i < n; ++i) {
        const emote::Sparkle star = emote::sparkle(i, n, c, u, p, r);
        const AtMark at(canvas, star.mark.at, star.mark.turn);
        m_marks.starPathInto(m_path, QPointF(0, 0), star.points, star.mark.size, emote::sparkleInner * star.mark.size);
        canvas.drawPath(m_path, Paint::fill(withOpacity(ink, star.mark.alpha)));
    }
}

// Puts the size into the path and the stretch into the canvas. Scaling by 1 / stretch across and
// stretch along keeps the drop's area the same while it lengthens. The stretch must not be 0; the
// layouts give 1 or more. The shared path is overwritten, so a caller cannot keep a shape in it
// across this call.
void EmotePart::paintDrop(Canvas& canvas, QPointF at, double size, double stretch, Argb colour) const
{
    const CanvasSave saved(canvas);
    canvas.translate(at);
    if (stretch != 1)
        canvas.scale(1 / stretch, stretch);
    dropPathInto(m_path, QPointF(0, 0), size);
    canvas.drawPath(m_path, Paint::fill(colour));
}

void EmotePart::paintTear(Canvas& canvas, QPointF c, double u, double p, double r) const
{
    const emote::Tear tear = emote::tear(c, u, p, r);
    // The trail goes down first, so the drop covers it where they overlap. In the swelling stage
    // its alpha keeps the default 0 and no line is drawn.
    if (tear.trailAlpha > 0) {
        canvas.drawLine(tear.trail.p1(), tear.trail.p2(),
            Paint::stroke(withOpacity(tearColour, tear.trailAlpha), emote::tearTrailWidth * u, StrokeCap::round));
    }
    if (tear.hasDrop)
        paintDrop(canvas, tear.drop.at, tear.drop.size, tear.drop.stretch, withOpacity(tearColour, tear.drop.alpha));
    if (!tear.splashing)
        return;
    for (const emote::Dot& dot : tear.splash) {
        if (dot.radius > 0)
            canvas.drawCircle(dot.centre, dot.radius, Paint::fill(withOpacity(tearColour, dot.alpha)));
    }
}

void EmotePart::paintSweat(Canvas& canvas, QPointF c, double u, double p, double r) const
{
    const int n = emote::sweatCount(r);
    for (int i = 0; i < n; ++i) {
        const emote::Drop drop = emote::sweat(i, c, u, p, r);
        paintDrop(canvas, drop.at, drop.size, drop.stretch, withOpacity(sweatColour, drop.alpha));
    }
}

void EmotePart::paintZs(Canvas& canvas, QPointF c, double u, double p, double r) const
{
    for (int i = 0; i < emote::zCount; ++i) {
        const emote::Mark z = emote::sleepZ(i, c, u, p, r);
        const AtMark at(canvas, z.at, z.turn);
        drawZ(canvas, m_path, z.size, withOpacity(white, z.alpha));
    }
}

void EmotePart::paintNotes(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const
{
    for (int i = 0; i < emote::noteCount; ++i) {
        const emote::Mark note = emote::note(i, c, u, p, r);
        const AtMark at(canvas, note.at, note.turn);
        drawNote(canvas, m_path, i, note.size, withOpacity(ink, note.alpha));
    }
}

void EmotePart::paintLightning(Canvas& canvas, QPointF c, double u, double p, double r) const
{
    const emote::Bolt bolt = emote::bolt(p);
    if (bolt.level <= emote::fadeFloor)
        return;
    // Fixed for the whole play, as it depends on the seed and not on the progress; only the growth
    // and the flicker change from one frame to the next.
    const auto spine = emote::boltSpine(c, u, r);
    for (const BoltPass& pass : boltPasses) {
        const Paint paint = Paint::fill(withOpacity(pass.colour, pass.alpha * bolt.level));
        // The taper leaves 34 % of the root's width at the last spine point. Until the growth
        // keeps two points the path is empty and nothing shows.
        emote::taperedRibbonInto(m_path, spine, bolt.grow, (pass.width + 0.9 * pass.extra) * u, 0.66);
        canvas.drawPath(m_path, paint);
        for (int j = 0; j < emote::branchCount; ++j) {
            if (!emote::branchShows(j, bolt.grow))
                continue;
            const emote::Branch branch = emote::boltBranch(spine, j, u);
            // Drawn at full length as soon as it shows, hence the fixed growth of 1; only the
            // spine grows point by point.
            emote::taperedRibbonInto(m_path, branch.span(), 1.0, 0.5 * pass.width * u, 0.6);
            canvas.drawPath(m_path, paint);
        }
    }
}

void EmotePart::paintSpirals(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const
{
    const double fade = emote::fade(p);
    const auto J = [r](int k) { return emote::jitter(r, k); };
    // Both arrays have the same length, so each point has its own half width.
    std::array<QPointF, emote::spiralPointCount> points;
    std::array<double, emote::spiralPointCount> halfWidths;
    for (int i = 0; i < 2; ++i) {
        const SpiralCoil coil = spiralCoil(c, u, p, r, i);
        for (int j = 0; j < emote::spiralPointCount; ++j) {
            // Dividing by the count less one puts the last point at exactly t = 1, the coil's
            // outer end.
            const double t = static_cast<double>(j) / (emote::spiralPointCount - 1);
            // The first term winds the coil two and a half times from centre to edge. The second
            // turns the whole coil with the progress, at a speed of its own for each coil, and the
            // sign mirrors both.
            const double angle = coil.turn * (5 * pi * t + p * (6.4 + 0.9 * J(7 * i) + 1.1 * i));
            const double rho = u * t * coil.size;
            points[static_cast<std::size_t>(j)]
                = { coil.centre.x() + rho * std::cos(angle), coil.centre.y() + rho * std::sin(angle) };
            // Thins from 0.045 u at the centre to 0.0126 u at the outer end, so spiralHalfWidth is
            // the upper limit that reach counts on.
            halfWidths[static_cast<std::size_t>(j)] = spiralHalfWidth * u * (1 - 0.72 * t);
        }
        ribbonInto(m_path, points, halfWidths);
        canvas.drawPath(m_path, Paint::fill(withOpacity(white, 0.9 * fade)));
    }
    for (int i = 0; i < 4; ++i) {
        // The sine keeps the factor between 0.2 and 1, so the radius stays positive and within
        // spiralDotReach.
        canvas.drawCircle(spiralDot(c, u, p, r, i), spiralDotReach * u * (0.6 + 0.4 * std::sin(7 * p + 2 * i)),
            Paint::fill(withOpacity(ink, 0.8 * fade)));
    }
}

void EmotePart::paintMark(Canvas& canvas, bool question, QPointF c, double u, double p, double r, Argb ink) const
{
    const QPointF q = emote::markCentre(c, u, r);
    // Starts at 0 and runs past 1 before it settles. Stroke width and dot are scaled with it, and
    // reach uses the same value.
    const double k = emote::markPop(p);
    const Argb colour = withOpacity(ink, emote::fade(p));
    const CanvasSave saved(canvas);
    canvas.translate(q);
    // Turn and scale come after the move, so the mark wobbles and pops about its own centre.
    canvas.rotate(emote::markTurn(p, r));
    canvas.scale(k);
    // Drawn about the centre: the transform has moved it to the origin.
    if (question) {
        m_path.clear();
        // An arch from left to right, then a curve back to the middle that ends as the stem at 0.2
        // u. With its round cap the line stops at 0.255 u, clear of the dot, whose top is at 0.34
        // u.
        m_path.moveTo(-0.21 * u, -0.16 * u);
        m_path.cubicTo(-0.21 * u, -0.46 * u, 0.21 * u, -0.46 * u, 0.21 * u, -0.16 * u);
        m_path.cubicTo(0.21 * u, 0.02 * u, 0, 0.02 * u, 0, 0.2 * u);
        canvas.drawPath(m_path, Paint::stroke(colour, 0.11 * u, StrokeCap::round, StrokeJoin::round));
    } else {
        // The corner radius is half the bar's width, which makes both ends round. The bar ends at
        // 0.275 u and leaves a gap of 0.065 u above the dot.
        canvas.drawRoundedRect(QRectF(-0.08 * u, -0.275 * u, 0.16 * u, 0.55 * u), 0.08 * u, 0.08 * u, Paint::fill(colour));
    }
    // Shared by both marks; its lower edge at 0.5 u stays inside the radius that reach allows.
    canvas.drawCircle(QPointF(0, 0.42 * u), 0.08 * u, Paint::fill(colour));
}

void EmotePart::paintConfetti(Canvas& canvas, QPointF c, double u, double p) const
{
    for (int i = 0; i < emote::confettiCount; ++i) {
        const emote::Mark piece = emote::confetti(i, c, u, p);
        // Skips the pieces that the layout hides near the ends of their fall, as reach does.
        if (!(piece.alpha > 0))
            continue;
        const AtMark at(canvas, piece.at, piece.turn);
        const double w = piece.size;
        const double h = 0.11 * u;
        // The colours repeat after six pieces, so piece 6 has the colour of piece 0. The rectangle
        // is centred on the origin and so tumbles about its middle.
        canvas.drawRect(QRectF(-w / 2, -h / 2, w, h),
            Paint::fill(withOpacity(confettiColours[static_cast<std::size_t>(i) % confettiColours.size()], piece.alpha)));
    }
}

}
