/*
 * Draws the pet's two kinds of bubble: a speech bubble whose glyphs pop in one by one, and a dream
 * cloud that fades or bursts. For speech, `place` decides whether and where the box stands, and
 * the bounds, the look and the painting all start from it, so they agree on one layout. For
 * dreams, both the bounds and the painting take their cloud from the same placement. Sizes are
 * mostly shares of a glyph's or the cloud's size, so a bubble scales with its pet. Both kinds set
 * their text through `drawGlyph`.
 */
#include "pet/desk/painting/saying_painter.h"

#include "pet/mind/chatter.h"
#include "pet/rig/part.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/text_images.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

// Speech bubble, in glyph sizes g.
constexpr double glyphShare = 0.2; // of the pet's size
constexpr double minGlyph = 16;
constexpr double edgeGap = 8; // points the bubble keeps from the view's edges
constexpr double pitch = 1.22; // glyph to glyph
constexpr double padding = 0.7;
// Painted with corners of half this height, so the box ends in half circles.
constexpr double boxHeight = 1.75;
constexpr double headGap = 0.35;
constexpr double tailLength = 0.45;
constexpr double tailHalfBase = 0.27;
// The tail's base starts this far inside the box, so that the box's fill and the tail's overlap
// and hide the seam.
constexpr double tailInset = 0.525;
constexpr double feetGap = 0.2;
// Between the tail's tip and what the pet wears on its head.
constexpr double wornGap = 0.3;
constexpr double sayStrokeWidth = 1.6;
constexpr double sayLineOpacity = 0.5;
constexpr double paperOpacity = 0.96;
constexpr Argb ink = 0xFF2E2A33;
constexpr Argb paper = 0xFFFFFBF5;
// Glyph pop-in: one every 0.32 s, each over 0.22 s, easing out past 1 (the back curve's
// 2.70158 and 1.70158 give a 10 % overshoot).
constexpr double popGap = 0.32;
constexpr double popTime = 0.22;
constexpr double backA = 2.70158;
constexpr double backB = 1.70158;
constexpr double visible = 0.01;

// Dream cloud.
constexpr double layerMargin = 1.2; // glyph sizes around the body
constexpr double glowGrow = 0.35; // cloud heights
constexpr Argb glowColour = 0x55C9B8FF;
constexpr double glowInner = 0.55;
constexpr double cloudStrokeWidth = 2.6;
constexpr Argb cloudInk = 0xFF8A7BC0;
constexpr double cloudInkOpacity = 0.6;
constexpr Argb fillTop = 0xFFFDFBFF;
constexpr Argb fillBottom = 0xFFE4DCFB;
constexpr double fillGrow = 0.3; // cloud heights
constexpr double highlightShare = 0.28;
constexpr double highlightShift = 0.3;
constexpr double highlightOpacity = 0.7;
constexpr double popSpread = 0.9;
constexpr double popShrink = 0.8;
constexpr double popSeconds = 0.45;
constexpr double popOpacity = 0.9;
constexpr double twinkleSize = 0.16; // glyph sizes
constexpr double starWaist = 0.084;

// Draws the text picture centred on `centre` at font size `size` times `scale`. A glyph
// popping in past its size is drawn from the picture of its size, so that each glyph of a
// line makes one picture, kept and laid whatever its pop.
void drawGlyph(Canvas& canvas, TextImages& glyphs, std::string_view text, QPointF centre, double size, double scale)
{
    // The picture is chosen by the unpopped size in device pixels; `scale` enters only when it is
    // laid down.
    const double pixels = size * std::abs(canvas.transform().m11());
    const QImage& image = glyphs.image(text, pixels);
    // Picture pixels to points. With size 20 on a canvas of scale 2, 40 pixels are asked for; if
    // the bucket is 40 as well, k is 0.5 at rest and 0.55 at a pop of 1.1.
    const double k = size * scale / TextImages::bucketOf(pixels);
    const QSizeF drawn(image.width() * k, image.height() * k);
    const QRectF target(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    canvas.drawImageRect(image, QRectF(image.rect()), target, Paint::fill(0xFF000000));
}

// A bubble shows while it fades in or out or bursts.
bool shows(const DreamBubble* bubble)
{
    return bubble && (bubble->alpha() > visible || bubble->popAmount() > visible);
}

CloudPlacement placementOf(const DreamBubble& bubble, const BubbleAnchor& anchor)
{
    return CloudPlacement { .glyphs = static_cast<int>(bubble.glyphs.size()),
        .feet = anchor.feet,
        .bob = bubble.bob(),
        .unit = bubbles::cloudUnit(anchor.size),
        .sway = bubble.sway,
        .rise = bubble.rise(),
        .width = anchor.viewWidth,
        .headTop = anchor.headTop,
        .headX = anchor.headX,
        .size = anchor.size };
}

}

double SayingPainter::glyphSize(double petSize)
{
    // Pets under 80 points share the smallest glyph, which keeps their sayings readable; one of
    // 120 gets 24.
    return std::max(glyphShare * petSize, minGlyph);
}

// Gives a head top high enough for the tail to clear what is worn. With glyphs of 20 the result
// lies at least 8 points above `wornTop`; a head that already reaches higher is left as it is,
// since y grows downwards.
double SayingPainter::headTopWearing(double headTop, double wornTop, double petSize)
{
    // The tail's tip lies `tailLength - headGap` below the head's top.
    return std::min(headTop, wornTop - (tailLength - headGap + wornGap) * glyphSize(petSize));
}

std::optional<SayingPlace> SayingPainter::place(const Saying* saying, const BubbleAnchor& anchor)
{
    if (!saying)
        return std::nullopt;
    const int n = static_cast<int>(saying->glyphs.size());
    // A saying that has faded out has no place, so its bounds are empty and it has no look.
    if (!(chatter::bubbleAlpha(n, saying->age) > visible))
        return std::nullopt;
    const double g = glyphSize(anchor.size);
    // Three glyphs of 20 make a box 87.2 wide.
    const double w = pitch * g * n + padding * g;
    // The box is centred on the head but kept off the view's sides. When the view is too narrow
    // for both gaps, the upper limit is raised to the lower one: the left gap holds and the box
    // runs over on the right.
    const double cx = clampTo(anchor.headX, w / 2 + edgeGap, std::max(anchor.viewWidth - w / 2 - edgeGap, w / 2 + edgeGap));
    const double base = anchor.headTop - headGap * g;
    const double tail = tailLength * g;
    // Above the head only if a tail's length and the edge gap are still free over the box. With
    // glyphs of 20 that takes a head top at 59 or lower down the view.
    if (base - boxHeight * g - tail >= edgeGap)
        return SayingPlace { QRectF(cx - w / 2, base - boxHeight * g, w, boxHeight * g), true };
    // Otherwise the bubble hangs below the feet with its tail pointing up, the tip 0.2 glyphs
    // under them.
    const double top = anchor.feet + feetGap * g + tail;
    return SayingPlace { QRectF(cx - w / 2, top, w, boxHeight * g), false };
}

// Also the extent of the layer `paint` fades through, so it has to hold all that is painted there.
// The tail's length is added both above and below, as the box may stand on either side of the pet.
QRectF SayingPainter::bounds(const Saying* saying, const BubbleAnchor& anchor)
{
    const std::optional<SayingPlace> placed = place(saying, anchor);
    if (!placed)
        return {};
    const double g = glyphSize(anchor.size);
    const double tail = tailLength * g;
    const double stroke = sayStrokeWidth;
    // Popping glyphs overshoot the box a little.
    return placed->box.adjusted(-stroke - 0.2 * g, -stroke - tail - 0.2 * g, stroke + 0.2 * g, stroke + tail + 0.2 * g);
}

double SayingPainter::glyphScale(int index, double age)
{
    // Glyph 2 starts at 0.64 s and is at rest from 0.86 s on.
    const double p = clampTo((age - popGap * index) / popTime, 0.0, 1.0);
    if (p <= 0)
        return 0;
    const double q = p - 1;
    // q runs from -1 to 0, giving 0 at the start, about 1.1 at 58 % of the time and exactly 1 at
    // the end, which the equality test in `settled` relies on.
    return 1 + backA * q * q * q + backB * q * q;
}

// True once neither the fade nor a pop changes the picture; it turns false again when the bubble
// starts to fade out.
bool SayingPainter::settled(const Saying& saying)
{
    const int n = static_cast<int>(saying.glyphs.size());
    // The last glyph pops last.
    return chatter::bubbleAlpha(n, saying.age) == 1.0 && (n == 0 || glyphScale(n - 1, saying.age) == 1.0);
}

// The base stays clear of the rounded ends while the tip leans towards the head by at most the
// tail's length. With glyphs of 20, a box from 8 to 95.2 and the head at 5, the base centres on
// 25.5 and the tip on 16.5.
SayingPainter::Tail SayingPainter::tailOf(const SayingPlace& placed, const BubbleAnchor& anchor)
{
    const double g = glyphSize(anchor.size);
    const QRectF& box = placed.box;
    const double e = boxHeight * g / 2;
    const double tx = clampTo(anchor.headX, box.left() + e, box.right() - e);
    return { tx, clampTo(anchor.headX, tx - tailLength * g, tx + tailLength * g) };
}

std::optional<SayingLook> SayingPainter::look(const Saying* saying, const BubbleAnchor& anchor)
{
    const std::optional<SayingPlace> placed = place(saying, anchor);
    if (!placed)
        return std::nullopt;
    const int n = static_cast<int>(saying->glyphs.size());
    const QPointF at = placed->box.topLeft();
    const Tail tail = tailOf(*placed, anchor);
    // The key takes in what shapes the bubble: its glyphs, their pops, fade, size, side and tail.
    // Whatever else `paint` comes to draw from the saying or the anchor has to join it, or a
    // changed bubble would keep its old key.
    SpriteKey key;
    for (int i = 0; i < n; ++i) {
        const std::string& glyph = saying->glyphs[static_cast<std::size_t>(i)];
        key.add(static_cast<std::uint64_t>(std::hash<std::string> {}(glyph))).add(glyphScale(i, saying->age));
    }
    key.add(static_cast<std::uint64_t>(n)).add(chatter::bubbleAlpha(n, saying->age)).add(glyphSize(anchor.size));
    key.add(placed->box.size().width()).add(placed->box.size().height()).add(static_cast<std::uint64_t>(placed->above));
    // The tail goes in relative to the box, and the box's place is returned apart in `at`, so a
    // bubble that only moves keeps its key.
    return SayingLook { .key = key.add(tail.baseX - at.x()).add(tail.tipX - at.x()).value(), .at = at };
}

void SayingPainter::paint(Canvas& canvas, TextImages& glyphs, const Saying* saying, const BubbleAnchor& anchor)
{
    const std::optional<SayingPlace> placed = place(saying, anchor);
    if (!placed)
        return;
    const int n = static_cast<int>(saying->glyphs.size());
    const double a = chatter::bubbleAlpha(n, saying->age);
    const double g = glyphSize(anchor.size);
    const QRectF& box = placed->box;
    const double e = boxHeight * g / 2;

    const auto [tx, tipX] = tailOf(*placed, anchor);
    const double edge = placed->above ? box.bottom() : box.top();
    const double inward = placed->above ? -1 : 1; // from the facing edge into the box
    // For a box above the pet with its bottom at 100 and glyphs of 20, the base lies at 89.5,
    // inside the box, and the tip at 109.
    const double baseY = edge + inward * tailInset * g;
    const double tipY = edge - inward * tailLength * g;
    m_tail.clear();
    m_tail.moveTo(tx - tailHalfBase * g, baseY);
    m_tail.lineTo(tx + tailHalfBase * g, baseY);
    m_tail.lineTo(tipX, tipY);
    m_tail.closeSubpath();

    // Stroked first and filled over, so only the outer edge of box and tail shows a line;
    // faded as one sheet, so that the line under the fill does not show through it. Where
    // the window cannot blend, the sheet shows whole as it stands, its faint line too.
    const int depth = canvas.saveCount();
    if (a < 1 || !canvas.blends())
        canvas.saveLayer(bounds(saying, anchor), a);
    // Without blending a half-transparent line cannot mix with what is behind it, so it is drawn
    // in full ink.
    const double lineOpacity = canvas.blends() ? sayLineOpacity : 1.0;
    const Paint line = Paint::stroke(withOpacity(ink, lineOpacity), sayStrokeWidth, StrokeCap::round, StrokeJoin::round);
    canvas.drawRoundedRect(box, e, e, line);
    canvas.drawPath(m_tail, line);
    const Paint fill = Paint::fill(withOpacity(paper, paperOpacity));
    canvas.drawRoundedRect(box, e, e, fill);
    canvas.drawPath(m_tail, fill);

    const QPointF middle = box.center();
    for (int i = 0; i < n; ++i) {
        const double scale = glyphScale(i, saying->age);
        if (!(scale > visible))
            continue;
        // Centres the row on the box: three glyphs of 20 stand at -24.4, 0 and 24.4 from the
        // middle. Places count all glyphs, so those already shown do not shift when the next pops
        // in.
        const QPointF at(middle.x() - pitch * g * (n - 1) / 2 + pitch * g * i, middle.y());
        drawGlyph(canvas, glyphs, saying->glyphs[static_cast<std::size_t>(i)], at, g, scale);
    }
    // Ends the fade layer if one was opened; `depth` was read before it, so this holds in both
    // cases.
    canvas.restoreToCount(depth);
}

std::optional<DreamCloud> DreamBubblePainter::cloudFor(const DreamBubble* bubble, const BubbleAnchor& anchor)
{
    if (!shows(bubble))
        return std::nullopt;
    return bubbles::dreamCloud(placementOf(*bubble, anchor));
}

QRectF DreamBubblePainter::bounds(const DreamBubble* bubble, const BubbleAnchor& anchor)
{
    const std::optional<DreamCloud> cloud = cloudFor(bubble, anchor);
    if (!cloud)
        return {};
    // Puffs fly out by up to 1.9 times their distance from the text centre while popping.
    const double m = std::max(layerMargin * cloud->unit, cloud->body.width());
    // One margin serves the whole cloud and its burst, so the bounds do not depend on which of the
    // two is painted.
    return cloud->body.adjusted(-m, -m, m, m);
}

// Places hang on the body's corners in shares of its height. Each amount swings between 0 and 1,
// and phases 2.1 radians apart, about a third of a turn, keep the three from peaking together.
std::array<std::pair<QPointF, double>, 3> DreamBubblePainter::twinkles(const DreamCloud& cloud, double bob)
{
    const QRectF& b = cloud.body;
    const double h = cloud.bodyHeight;
    const std::array<QPointF, 3> points { QPointF(b.left() - 0.12 * h, b.top() + 0.15 * h),
        QPointF(b.right() + 0.1 * h, b.top() + 0.05 * h), QPointF(b.right() + 0.02 * h, b.bottom() + 0.05 * h) };
    std::array<std::pair<QPointF, double>, 3> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = { points[i], 0.5 + 0.5 * std::sin(pi * bob + 2.1 * static_cast<double>(i)) };
    return out;
}

void DreamBubblePainter::twinkle(Canvas& canvas, QPainterPath& scratch, QPointF p, Argb colour, double size)
{
    if (!(size > 0.3))
        return;
    // The control points sit close to the centre and pull the four sides inwards, leaving a star
    // with four thin points. At size 10 they lie 0.84 from the centre on each axis.
    const double c = starWaist * size;
    scratch.clear();
    scratch.moveTo(p + QPointF(0, -size));
    scratch.quadTo(p + QPointF(c, -c), p + QPointF(size, 0));
    scratch.quadTo(p + QPointF(c, c), p + QPointF(0, size));
    scratch.quadTo(p + QPointF(-c, c), p + QPointF(-size, 0));
    scratch.quadTo(p + QPointF(-c, -c), p + QPointF(0, -size));
    scratch.closeSubpath();
    canvas.drawPath(scratch, Paint::fill(colour));
}

void DreamBubblePainter::paint(Canvas& canvas, TextImages& glyphs, const DreamBubble* bubble, const BubbleAnchor& anchor)
{
    if (!shows(bubble))
        return;
    // Laid out into a member that is written anew for each frame shown.
    bubbles::dreamCloud(placementOf(*bubble, anchor), m_cloud);
    // A burst takes the place of the whole cloud: its glyphs, tail and twinkles go at once and the
    // puffs alone fly on.
    if (bubble->popAmount() > visible)
        paintPop(canvas, *bubble, m_cloud);
    else
        paintCloud(canvas, glyphs, *bubble, m_cloud);
}

void DreamBubblePainter::paintPop(Canvas& canvas, const DreamBubble& bubble, const DreamCloud& cloud)
{
    const double q = bubble.popAmount();
    // The shrinking has its own clock, counted from the moment of the pop; with no such moment the
    // puffs keep their size.
    const double gone = bubble.poppedAt ? clampTo((bubble.age - *bubble.poppedAt) / popSeconds, 0.0, 1.0) : 0.0;
    const Paint puff = Paint::fill(withOpacity(paper, popOpacity * q));
    // The puffs move out as the pop amount falls: at 1 they are in place, at 0 they are 1.9 times
    // as far from the text centre.
    const double spread = 1 + popSpread * (1 - q);
    for (const CloudCircle& c : cloud.puffs) {
        const QPointF at = cloud.centre + (c.centre - cloud.centre) * spread;
        const double radius = popShrink * c.radius * (1 - gone);
        if (radius > 0)
            canvas.drawCircle(at, radius, puff);
    }
}

void DreamBubblePainter::fitGradients(QSizeF body)
{
    // Rebuilt only for a new body size. The place does not matter, since both gradients are laid
    // out in local frames that move with the cloud.
    if (m_glow && body == m_gradientBody)
        return;
    m_gradientBody = body;
    const std::array<GradientStop, 2> glow { GradientStop { glowInner, glowColour },
        GradientStop { 1.0, withAlpha(glowColour, 0) } };
    // Fits a circle of diameter 1, which `paintCloud` stretches to the glow's oval.
    m_glow = Gradient::radial(QPointF(0, 0), 0.5, glow);
    const double h = body.height();
    const std::array<GradientStop, 2> fill { GradientStop { 0.0, fillTop }, GradientStop { 1.0, fillBottom } };
    // The ramp starts above the body and ends below it. For a body 40 high it runs from -12 to 52,
    // so the body itself shows neither end colour in full.
    m_fill = Gradient::linear(QPointF(body.width() / 2, -fillGrow * h), QPointF(body.width() / 2, h + fillGrow * h), fill);
}

void DreamBubblePainter::paintCloud(Canvas& canvas, TextImages& glyphs, const DreamBubble& bubble, const DreamCloud& cloud)
{
    const double g = cloud.unit;
    const QRectF& body = cloud.body;
    const double h = cloud.bodyHeight;
    fitGradients(body.size());

    const CanvasSave saved(canvas);
    // The shapes overlap, so they are faded together as one layer; faded singly, the overlaps and
    // the lines beneath would show through.
    canvas.saveLayer(body.adjusted(-layerMargin * g, -layerMargin * g, layerMargin * g, layerMargin * g), bubble.alpha());
    // Everything is drawn in the body's own frame, where the cached gradients fit.
    canvas.translate(body.topLeft());
    // The cloud's coordinates are the window's, so each of its points needs this shift in the
    // body's frame.
    const QPointF shift = -body.topLeft();
    {
        const QRectF glow = QRectF(QPointF(0, 0), body.size()).adjusted(-glowGrow * h, -glowGrow * h, glowGrow * h, glowGrow * h);
        // Keeps the stretch to the glow; the outlines and puffs after it must be drawn unscaled.
        const CanvasSave oval(canvas);
        canvas.translate(glow.center());
        canvas.scale(glow.width(), glow.height());
        canvas.drawOval(QRectF(-0.5, -0.5, 1, 1), Paint { .color = 0xFFFFFFFF, .shader = &*m_glow });
    }

    const Paint outline = Paint::stroke(withOpacity(cloudInk, cloudInkOpacity), cloudStrokeWidth);
    const Paint fill { .color = 0xFFFFFFFF, .shader = &*m_fill };
    // All outlines come before all fills. The opaque fills then cover each line that runs inside a
    // neighbouring shape, and only the outer half of the contour is left.
    for (const Paint* paint : { &outline, &fill }) {
        for (const CloudCircle& c : cloud.puffs)
            canvas.drawCircle(c.centre + shift, c.radius, *paint);
        for (const CloudCircle& c : cloud.tail)
            canvas.drawCircle(c.centre + shift, c.radius, *paint);
        canvas.drawOval(cloud.core.translated(shift), *paint);
    }

    // The highlight sits up and to the left on the first puff, so a cloud without puffs goes
    // without one.
    if (!cloud.puffs.empty()) {
        const CloudCircle& first = cloud.puffs.front();
        const double rho = first.radius;
        canvas.drawCircle(first.centre + shift + QPointF(-highlightShift * rho, -highlightShift * rho), highlightShare * rho,
            Paint::fill(withOpacity(0xFFFFFFFF, highlightOpacity)));
    }

    const double bob = bubble.bob();
    // A star's opacity goes from 0.35 to 0.85 while its size starts from nothing, so at its low
    // point it vanishes by size.
    for (const auto& [point, amount] : twinkles(cloud, bob))
        twinkle(canvas, m_star, point + shift, withOpacity(cloudInk, 0.5 * amount + 0.35), twinkleSize * g * amount);

    const int n = static_cast<int>(bubble.glyphs.size());
    for (int j = 0; j < n; ++j) {
        // Centred on the text centre like a saying's row, but with the cloud's own spacing and
        // without any pop.
        const QPointF at(cloud.centre.x() - cloud.spacing * (n - 1) / 2 + j * cloud.spacing, cloud.centre.y());
        drawGlyph(canvas, glyphs, bubble.glyphs[static_cast<std::size_t>(j)], at + shift, g, 1.0);
    }
}

}
