#include "pet/rig/procedural/valentine_body.h"

#include "pet/core/pose.h"
#include "pet/style/eye_style_specs.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double outlineWidth = 4.2;
constexpr int tubeSamples = 37;
constexpr int capPoints = 12;
constexpr double halfArm = ValentineGeometry::armLength / 2;
// How far a fully bent arm swings up about its root, radians per unit of bend.
constexpr double raisedSwing = 1.3;
// The heart with its outline, on its grid.
constexpr QRectF heartBounds { 8, 20, 260, 215 };

constexpr std::array<std::string_view, 9> bodyCommands {
    "M 143 66", "C 109 31 67 33 40 58", "C 9 87 14 121 38 152", "C 62 184 105 211 140 226",
    "C 144 228 148 227 153 224", "C 200 198 239 164 256 126", "C 274 84 257 44 225 35",
    "C 198 27 169 40 143 66", "Z",
};

constexpr std::array<std::string_view, 9> shadeCommands {
    "M 232 22", "C 267 81 249 149 185 192", "C 162 208 148 213 133 209", "C 92 197 61 175 38 152",
    "L 34 201", "L 147 238", "L 269 152", "L 273 55", "Z",
};

constexpr std::array<std::string_view, 18> highlightCommands {
    "M 67.874 58.876", "C 69.690 61.647 66.294 67.084 60.288 71.019", "C 54.283 74.953 47.942 75.896 46.126 73.124",
    "C 44.310 70.353 47.706 64.916 53.712 60.981", "C 59.717 57.047 66.058 56.104 67.874 58.876", "Z",
    "M 40.920 89.795", "C 40.262 93.042 37.973 95.319 35.808 94.880", "C 33.643 94.442 32.421 91.453 33.080 88.205",
    "C 33.738 84.958 36.027 82.681 38.192 83.120", "C 40.357 83.558 41.579 86.547 40.920 89.795", "Z",
    "M 215.091 47.902", "C 214.252 50.821 209.053 51.888 203.480 50.286", "C 197.907 48.683 194.069 45.018 194.909 42.098",
    "C 195.748 39.179 200.947 38.112 206.520 39.714", "C 212.093 41.317 215.931 44.982 215.091 47.902", "Z",
};

constexpr std::array<std::string_view, 6> footCommands {
    "M -9 -8", "C -8 1 -9 12 -11 16", "C -24 17 -24 29 -13 31", "C -3 33 8 29 9 20", "C 12 9 10 -1 9 -8", "Z",
};

// The heart's colours: lit, own and shaded, its shade's fill and its line.
struct HeartColours {
    std::array<GradientStop, 3> stops;
    Argb shade = 0;
    Argb outline = 0;
};

// Its own rosy pink; and the pale candy peach of the button-eyed heart, on which rosy
// cheeks show.
constexpr HeartColours rosy { { { { 0, 0xFFFFA1B5 }, { 0.55, 0xFFFA7898 }, { 1, 0xFFF44F80 } } }, 0xFFF45180, 0xFF39101C };
constexpr HeartColours candy { { { { 0, 0xFFFFF5EE }, { 0.55, ValentineGeometry::candyFace }, { 1, 0xFFF7BFA2 } } },
    0xFFF2B496, 0xFF4A2418 };

struct Paints {
    Gradient body;
    Gradient arm;
    Gradient foot;
    Argb outline = 0;
};

Paints paintsFor(const HeartColours& colours)
{
    return {
        .body = Gradient::linear({ 80, 40 }, { 205, 223 }, colours.stops),
        .arm = Gradient::linear({ -25, -10 }, { 20, 40 }, colours.stops),
        .foot = Gradient::linear({ -10, 0 }, { 10, 30 }, colours.stops),
        .outline = colours.outline,
    };
}

// The heart of a style whose face colour is `face`.
const HeartColours& coloursOf(Argb face)
{
    return face == ValentineGeometry::candyFace ? candy : rosy;
}

const Paints& paints(const HeartColours& colours)
{
    static const Paints ofRosy = paintsFor(rosy);
    static const Paints ofCandy = paintsFor(candy);
    return &colours == &candy ? ofCandy : ofRosy;
}

template <const HeartColours& colours>
void drawHeart(Canvas& canvas)
{
    const Paints& own = paints(colours);
    canvas.drawPath(ValentineGeometry::body(), Paint { .shader = &own.body });
    // Cut to the heart once, rather than clipped to it every frame.
    static const QPainterPath shade = themed::within(ValentineGeometry::shade(), ValentineGeometry::body());
    static const QPainterPath highlights = themed::within(ValentineGeometry::highlights(), ValentineGeometry::body());
    canvas.drawPath(shade, Paint::fill(colours.shade));
    canvas.drawPath(highlights, Paint::fill(0x99FFE9EF));
    canvas.drawPath(ValentineGeometry::body(), themed::outline(colours.outline, outlineWidth));
}

// The heart's grid taken to the canvas, into the fitted picture rectangle.
QTransform gridToCanvas(const QRectF& rect, const TextureSpec& texture)
{
    return QTransform::fromScale(rect.width() / texture.width, rect.height() / texture.height)
        * QTransform::fromTranslate(rect.left(), rect.top());
}

// The point at distance `w` to the left of heading `h` (y down: left is (-sin h, cos h)).
QPointF side(double h, double w)
{
    return { -w * std::sin(h), w * std::cos(h) };
}

QPointF onCircle(QPointF c, double radius, double angle)
{
    return c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

}

const QPainterPath& ValentineGeometry::body()
{
    return themed::pathOnce<bodyCommands>();
}

const QPainterPath& ValentineGeometry::shade()
{
    return themed::pathOnce<shadeCommands>();
}

const QPainterPath& ValentineGeometry::highlights()
{
    return themed::pathOnce<highlightCommands>();
}

const QPainterPath& ValentineGeometry::foot()
{
    return themed::pathOnce<footCommands>();
}

double ValentineGeometry::bend(double armValue)
{
    const double v = finiteOr(armValue, 0.0);
    if (v <= 0)
        return 0.0;
    return 0.95 * smoothstep(clampTo(v / 1.8, 0.0, 1.0));
}

double ValentineGeometry::tipMotion(double armValue)
{
    const double w = clampTo(finiteOr(armValue, 0.0) - 1.8, 0.0, 0.9);
    return 0.6 * w * w / (w + 0.18);
}

double ValentineGeometry::heading(double armValue, double s)
{
    const double b = bend(armValue);
    const double m = tipMotion(armValue);
    // The whole arm swings up about its root, keeping its curl: a fist that uncurled as it
    // rose became a flat strap twice its length.
    const double k = 0.24 * b / 0.95 - 0.12 + 0.32 * m + raisedSwing * b;
    const double h0 = k + 3.1;
    const double h42 = 1.1 + k;
    const double h84 = -1.1 + 0.55 * m + k;
    if (s <= halfArm)
        return h0 + (h42 - h0) * s / halfArm;
    return h42 + (h84 - h42) * (s - halfArm) / halfArm;
}

QPointF ValentineGeometry::arc(double length, double from, double to)
{
    if (std::abs(to - from) < 0.000001)
        return length * QPointF(std::cos(from), std::sin(from));
    return length * QPointF(std::sin(to) - std::sin(from), std::cos(from) - std::cos(to)) / (to - from);
}

QPointF ValentineGeometry::centre(double armValue, double s)
{
    const double h0 = heading(armValue, 0);
    if (s <= halfArm)
        return arc(s, h0, heading(armValue, s));
    const double h42 = heading(armValue, halfArm);
    return arc(halfArm, h0, h42) + arc(s - halfArm, h42, heading(armValue, s));
}

double ValentineGeometry::halfWidth(double s)
{
    return 15 * (0.84 + 0.16 * smoothstep(clampTo(s / armLength, 0.0, 1.0)));
}

QPointF ValentineGeometry::root(bool left, double armValue)
{
    if (!left)
        return { 228, 147 };
    const double q = 4 * (1 - bend(armValue) / 0.95);
    return { 54 + q, 158 - q };
}

double ValentineGeometry::frontDistance(double armValue)
{
    const double b = clampTo(bend(armValue), 0.0, 1.0);
    return 32 + 18 * b * b * b * b + 28 * tipMotion(armValue);
}

void ValentineGeometry::tube(double armValue, double from, double to, bool roundBase, QPainterPath& out)
{
    std::array<QPointF, tubeSamples> rights;
    out.clear();
    for (int i = 0; i < tubeSamples; ++i) {
        const double s = from + (to - from) * i / (tubeSamples - 1);
        const double h = heading(armValue, s);
        const QPointF c = centre(armValue, s);
        const QPointF off = side(h, halfWidth(s));
        if (i == 0)
            out.moveTo(c + off);
        else
            out.lineTo(c + off);
        rights[static_cast<std::size_t>(i)] = c - off;
    }
    constexpr double pi = std::numbers::pi;
    const QPointF tip = centre(armValue, to);
    const double tipHeading = heading(armValue, to);
    for (int i = 1; i <= capPoints; ++i)
        out.lineTo(onCircle(tip, halfWidth(to), tipHeading + pi / 2 - i * pi / capPoints));
    for (int i = tubeSamples - 2; i >= 0; --i)
        out.lineTo(rights[static_cast<std::size_t>(i)]);
    if (!roundBase)
        return;
    const QPointF base = centre(armValue, from);
    const double baseHeading = heading(armValue, from);
    for (int i = 1; i <= capPoints; ++i)
        out.lineTo(onCircle(base, halfWidth(from), baseHeading - pi / 2 - i * pi / capPoints));
    out.closeSubpath();
}

void ValentineGeometry::drawHand(Canvas& canvas, bool left, double armValue, bool front, const Tube& look,
    QPainterPath& scratch)
{
    const CanvasSave saved(canvas);
    canvas.translate(root(left, armValue));
    canvas.scale(left ? 1 : -1, 1);
    drawUnplaced(canvas, armValue, front, shownSwing(armValue, std::sqrt(std::abs(canvas.transform().determinant()))),
        look, scratch);
}

void ValentineGeometry::enter(Canvas& canvas, const QRectF& rect, const TextureSpec& texture)
{
    canvas.translate(rect.topLeft());
    canvas.scale(rect.width() / texture.width, rect.height() / texture.height);
}

namespace {

// A foot's own frame on the heart's grid, and the turn its leg value gives it.
struct Foot {
    QPointF at;
    double turn = 0;
};

Foot footOf(const PartContext& context, bool left)
{
    const double v = themed::channelValue(context.pose, left ? Channel::legLeft : Channel::legRight);
    return { QPointF(left ? 114 : 176, 214 - 3 * std::max(v, 0.0)), 0.55 * clampTo(v, -1.0, 1.0) };
}

// From a foot's own units to its place on the grid, unturned: mirrored for the right foot.
QTransform footPlace(bool left, QPointF at)
{
    return QTransform::fromScale(left ? 1.12 : -1.12, 1.12) * QTransform::fromTranslate(at.x(), at.y());
}

// Draws a foot in its own units.
void drawFoot(Canvas& canvas, const Paints& heart)
{
    canvas.drawPath(ValentineGeometry::foot(), Paint { .shader = &heart.foot });
    canvas.drawOval(QRectF(-15, 19, 11, 4), Paint::fill(0x88FFE9EF));
    canvas.drawPath(ValentineGeometry::foot(), themed::outline(heart.outline, outlineWidth));
}

}

void ValentineSprites::paint(const PartContext& context) const
{
    for (int index = 0; index < m_count; ++index)
        paintSprite(context, index);
}

ChannelSet ValentineLegsPart::channels() const
{
    return themed::legChannels();
}

int ValentineLegsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    QRectF rect;
    if (!themed::fitted(texture(), context.frame, rect))
        return 0;
    const QTransform toCanvas = gridToCanvas(rect, texture());
    const std::uint64_t look = &coloursOf(context.spec.palette.face) == &candy ? 1 : 0;
    constexpr double ink = outlineWidth / 2 + 1;
    static const QRectF bounds = (ValentineGeometry::foot().boundingRect() | QRectF(-15, 19, 11, 4)).adjusted(-ink, -ink, ink, ink);
    for (const bool left : { true, false }) {
        const Foot foot = footOf(context, left);
        // Turned before mirroring, so both feet turn the same way on screen.
        out[left ? 0 : 1] = PartSprite { .place = footPlace(left, foot.at) * toCanvas,
            .bounds = bounds,
            .key = SpriteKey().add(look).add(static_cast<std::uint64_t>(left ? 1 : 0)).value(),
            .bend = left ? foot.turn : -foot.turn,
            // Its turn is exact at any bend: the slack only sets how far one picture is turned.
            .bendSlack = 0.05,
            .unplaced = true,
            .ofPaths = true };
    }
    return 2;
}

void ValentineLegsPart::paintSprite(const PartContext& context, int index) const
{
    QRectF rect;
    if (!themed::fitted(texture(), context.frame, rect))
        return;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    ValentineGeometry::enter(canvas, rect, texture());
    const bool left = index == 0;
    const Foot foot = footOf(context, left);
    canvas.translate(foot.at);
    // Turned before mirroring, so both feet turn the same way on screen.
    canvas.rotate(foot.turn);
    canvas.scale(1.12);
    canvas.scale(left ? 1 : -1, 1);
    drawFoot(canvas, paints(coloursOf(context.spec.palette.face)));
}

void ValentineLegsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    (void)index;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    canvas.concat(ownToDevice * canvas.transform().inverted());
    canvas.rotate(bend);
    drawFoot(canvas, paints(coloursOf(context.spec.palette.face)));
}

namespace {

// Both arms as sprites (whole, or only their front parts) from the front of `out`.
void armSprites(const PartContext& context, const QRectF& rect, const TextureSpec& texture, bool front,
    std::span<PartSprite, PartRenderer::maxSprites> out, std::span<ValentineGeometry::Unswung, 2> unswung,
    QPainterPath& scratch)
{
    const QTransform toCanvas = gridToCanvas(rect, texture);
    const double pixelsPerUnit = std::sqrt(std::abs((toCanvas * context.canvas.transform()).determinant()));
    const HeartColours& colours = coloursOf(context.spec.palette.face);
    const std::uint64_t look = &colours == &candy ? 1 : 0;
    for (const bool left : { true, false }) {
        const double v = themed::channelValue(context.pose, left ? Channel::armLeft : Channel::armRight);
        const std::size_t arm = left ? 0 : 1;
        out[arm] = ValentineGeometry::armSprite(toCanvas, pixelsPerUnit, left, v, front, look, unswung[arm], scratch);
    }
}

// Draws one arm alone in its own units, turned by `bend`.
void drawArmUnplaced(const PartContext& context, bool left, bool front, double bend, const QTransform& ownToDevice,
    QPainterPath& scratch)
{
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    canvas.concat(ownToDevice * canvas.transform().inverted());
    const Paints& heart = paints(coloursOf(context.spec.palette.face));
    const double v = themed::channelValue(context.pose, left ? Channel::armLeft : Channel::armRight);
    ValentineGeometry::drawUnplaced(canvas, v, front, bend, { heart.arm, heart.outline }, scratch);
}

// Draws one arm alone where it lies.
void drawArm(const PartContext& context, const QRectF& rect, const TextureSpec& texture, bool left, bool front,
    QPainterPath& scratch)
{
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    ValentineGeometry::enter(canvas, rect, texture);
    const Paints& heart = paints(coloursOf(context.spec.palette.face));
    const double v = themed::channelValue(context.pose, left ? Channel::armLeft : Channel::armRight);
    ValentineGeometry::drawHand(canvas, left, v, front, { heart.arm, heart.outline }, scratch);
}

}

double ValentineGeometry::swing(double armValue)
{
    return heading(armValue, 0) - heading(0, 0);
}

double ValentineGeometry::shownSwing(double armValue, double pixelsPerUnit)
{
    constexpr double stepPx = 0.125;
    // The farthest an arm's outline reaches from its root.
    constexpr double reach = armLength + 15 + outlineWidth;
    const double turn = swing(armValue);
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return turn;
    const double step = stepPx / (reach * pixelsPerUnit);
    return std::round(turn / step) * step;
}

PartSprite ValentineGeometry::armSprite(const QTransform& gridToCanvas, double pixelsPerUnit, bool left,
    double armValue, bool front, std::uint64_t look, Unswung& unswung, QPainterPath& scratch)
{
    // The front part starts a little further out as the arm bends: in steps too small to see.
    constexpr double frontStep = 0.25;
    // A fist raised high curls its second half further: in steps that move it by an eighth
    // of a pixel.
    const double curlStep = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? 0.125 / (0.55 * halfArm * pixelsPerUnit) : 0.0;
    const double turn = swing(armValue);
    const double shown = shownSwing(armValue, pixelsPerUnit);
    const double fromSteps = front ? std::round(frontDistance(armValue) / frontStep) : 0.0;
    const double tip = tipMotion(armValue);
    // Bounded as the front part starting where its step does: it starts at most half a
    // step (an eighth of a unit) from there, well within the ink's slack, and a swaying arm
    // that bends a little keeps its bounds.
    const double from = fromSteps * frontStep;
    if (!(unswung.from == from && unswung.tip == tip && unswung.front == front)) {
        tube(armValue, from, armLength, !front, scratch);
        unswung = { .from = from, .tip = tip, .front = front,
            .drawn = QTransform().rotateRadians(-turn).map(scratch).boundingRect() };
    }
    const QRectF drawn = unswung.drawn;
    constexpr double ink = outlineWidth / 2 + 1;
    const QPointF at = root(left, armValue);
    return PartSprite { .place = QTransform::fromScale(left ? 1 : -1, 1)
            * QTransform::fromTranslate(at.x(), at.y()) * gridToCanvas,
        .bounds = drawn.adjusted(-ink, -ink, ink, ink),
        .key = SpriteKey()
                   .add(look)
                   .add(static_cast<std::uint64_t>(left ? 1 : 0))
                   .add(static_cast<std::uint64_t>(front ? 1 : 0))
                   .add(curlStep > 0 ? std::round(tip / curlStep) : tip)
                   .add(fromSteps)
                   .value(),
        .bend = shown,
        // Its turn is exact at any bend: the slack only sets how far one picture is turned.
        .bendSlack = 0.05,
        .unplaced = true,
        .ofPaths = true };
}

void ValentineGeometry::drawUnplaced(Canvas& canvas, double armValue, bool front, double bend, const Tube& look,
    QPainterPath& scratch)
{
    canvas.rotate(bend - swing(armValue));
    if (front)
        tube(armValue, frontDistance(armValue), armLength, false, scratch);
    else
        tube(armValue, 0, armLength, true, scratch);
    canvas.drawPath(scratch, Paint { .shader = &look.fill });
    canvas.drawPath(scratch, themed::outline(look.outline, outlineWidth));
}

ChannelSet ValentineArmsPart::channels() const
{
    return themed::armChannels();
}

int ValentineArmsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    QRectF rect;
    if (!themed::fitted(texture(), context.frame, rect))
        return 0;
    armSprites(context, rect, texture(), m_front, out, m_unswung, m_arm);
    if (m_front)
        return 2;
    const bool candyHeart = &coloursOf(context.spec.palette.face) == &candy;
    // The heart never bends: one picture of it, drawn finer and averaged, serves however
    // the body squashes, leans or moves.
    out[2] = PartSprite { .place = gridToCanvas(rect, texture()),
        .bounds = heartBounds,
        .key = SpriteKey().add(static_cast<std::uint64_t>(candyHeart ? 1 : 0)).value(),
        .unplaced = true,
        .ofPaths = true };
    return 3;
}

void ValentineArmsPart::paintSprite(const PartContext& context, int index) const
{
    QRectF rect;
    if (!themed::fitted(texture(), context.frame, rect))
        return;
    if (index < 2) {
        drawArm(context, rect, texture(), index == 0, m_front, m_arm);
        return;
    }
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    ValentineGeometry::enter(canvas, rect, texture());
    m_still.paint(canvas, heartBounds, &coloursOf(context.spec.palette.face) == &candy ? &drawHeart<candy> : &drawHeart<rosy>);
}

void ValentineArmsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    if (index < 2) {
        drawArmUnplaced(context, index == 0, m_front, bend, ownToDevice, m_arm);
        return;
    }
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    canvas.concat(ownToDevice * canvas.transform().inverted());
    if (&coloursOf(context.spec.palette.face) == &candy)
        drawHeart<candy>(canvas);
    else
        drawHeart<rosy>(canvas);
}

}
