#include "pet/rig/procedural/star_body.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr Argb outlineColour = 0xFF291700;
constexpr double bandWidth = 16;
constexpr double legWidth = 8;
constexpr double gridWidth = 540;
constexpr QPointF gridShift { 47, 38 };
constexpr Argb paleYellow = 0xFFFFFDBC;
// The body on the grid, with and without its outline.
constexpr QRectF outlinedBounds { -6, -4, 456, 422 };
constexpr QRectF goldBounds { 0, 2, 446, 408 };
// The square about the shoulder inside which the arm's outline keeps off the face.
constexpr double shoulderSquare = 132;
// The right hand's shoulder at rest, in the notch under the side point, and fully raised,
// near the point's tip on its lower edge, with the hand's turn there: raised any higher or
// turned further, the hand sank into the point, its outline arcs left inside the body.
constexpr QPointF restShoulder { 342, 282 };
constexpr QPointF raisedShoulder { 400, 232 };
constexpr double raisedTurn = 0.5;

constexpr std::array<std::string_view, 19> bodyCommands {
    "M 133 116", "C 155 82 188 31 209 15", "C 223 4 237 8 247 19", "C 270 40 297 87 311 115",
    "C 347 117 401 130 421 142", "C 452 160 432 191 416 212", "C 398 234 375 253 359 264",
    "C 351 272 356 290 360 315", "C 365 337 369 348 370 363", "C 374 398 357 406 333 400",
    "C 296 392 251 375 217 361", "C 183 378 135 396 98 402", "C 73 408 63 396 65 369",
    "C 65 347 71 333 75 315", "C 79 290 84 272 76 264", "C 55 250 26 226 15 204",
    "C 0 180 5 161 24 149", "C 50 133 100 122 133 116", "Z",
};

constexpr std::array<std::string_view, 9> lowerShadeCommands {
    "M 361 320", "C 365 349 365 378 345 382", "C 325 384 254 357 217 346", "C 182 364 104 397 82 385",
    "C 74 380 72 366 72 353", "L 54 414", "L 389 423", "L 378 320", "Z",
};

constexpr std::array<std::string_view, 7> rightShadeCommands {
    "M 310 115", "C 358 120 412 135 415 155", "C 423 184 390 225 358 256", "L 357 268", "L 450 211",
    "L 456 126", "Z",
};

constexpr std::array<std::string_view, 5> edgeLightCommands {
    "M 21 190", "C 8 171 26 157 49 148", "C 77 137 109 130 137 124", "C 161 88 189 39 211 24", "Q 222 16 231 20",
};

constexpr QRectF keepOut(double cx, double cy, double hw, double hh)
{
    return QRectF(cx - hw, cy - hh, 2 * hw, 2 * hh);
}


struct Ring {
    double radius;
    double opacity;
};
constexpr std::array<Ring, 4> rings { { { 30, 1 }, { 42, 0.55 }, { 54, 0.4 }, { 66, 0.3 } } };

const Gradient& gold()
{
    static const Gradient g = [] {
        const std::array<GradientStop, 4> stops { {
            { 0, 0xFFFFED48 }, { 0.32, 0xFFFFE62B }, { 0.72, 0xFFFFDF1B }, { 1, 0xFFFFD028 } } };
        return Gradient::linear({ 100, 35 }, { 330, 410 }, stops);
    }();
    return g;
}

constexpr themed::FinishSpec finishSpec {
    .lower = { { 0, 322 }, { 0, 404 }, { { { 0, 0x00F5AA0F }, { 0.5, 0x59F4AA0F }, { 1, 0xADEFA20E } } } },
    .right = { { 340, 135 }, { 429, 203 }, { { { 0, 0x00F1AA0F }, { 1, 0x7AEFA60D } } } },
    .glowCentre = { 202, 192 },
    .glowRadius = 208,
    .glowFocal = { 167, 139 },
    .glowFocalRadius = 10,
    .glow = { { { 0, 0x70FFF964 }, { 1, 0x00FFF144 } } },
    .edge = { { 30, 184 }, { 222, 22 },
        { { { 0, 0x00FFFA9F }, { 0.35, 0xC4FFFA9F }, { 0.88, 0xC7FFFA9F }, { 1, 0x00FFFA9F } } } },
    .edgeWidth = 5,
    .sheenColour = paleYellow,
    .top = { 0.9, 0.84, StarGeometry::topSheen },
    .side = { 0.86, 0.8, StarGeometry::sideSheen },
};

// The legs' shading about the foot, which moves with the leg value: the leg is drawn
// shifted back by the foot's place under a frame moved to it, so one pair serves every
// frame.
constexpr themed::SidedRamp legRamp {
    .right = { { 24, -30 }, { -22, 20 }, { { { 0, 0xFFFFEC5C }, { 0.5, 0xFFFFDC24 }, { 1, 0xFFEFB61D } } } },
    .mirrorX = 0,
};

struct HandPaints {
    Gradient sheenLeft;
    Gradient sheenRight;
    Gradient legSheen;
    Gradient ringFade;
    Gradient outlineFade;
};

// The opacity the nested rings add up to between one ring's edge and the next, as a
// radial fade about the shoulder: full inside the first ring, nothing past the last.
// Each step turns over a twentieth of a design pixel, so the ring edges stay crisp.
Gradient ringFadeGradient()
{
    constexpr double edge = 0.05;
    const double outer = rings.back().radius;
    std::array<GradientStop, 2 * rings.size() + 1> stops {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        double left = 1;
        for (std::size_t j = i; j < rings.size(); ++j)
            left *= 1 - rings[j].opacity;
        const Argb shown = withOpacity(0xFFFFFFFF, 1 - left);
        const double from = i == 0 ? 0.0 : (rings[i - 1].radius + edge) / outer;
        stops[n++] = { from, shown };
        stops[n++] = { (rings[i].radius - edge) / outer, shown };
    }
    stops[n++] = { 1.0, 0x00FFFFFF };
    return Gradient::radial(QPointF(0, 0), outer, stops);
}

// The hand's outline over the body, about the shoulder: none as far as the rings reach,
// full a little past the square about the shoulder.
Gradient outlineFadeGradient()
{
    constexpr double full = 96;
    const std::array<GradientStop, 3> stops { {
        { 0.0, 0x00FFFFFF }, { rings.back().radius / full, 0x00FFFFFF }, { 1.0, 0xFFFFFFFF } } };
    return Gradient::radial(QPointF(0, 0), full, stops);
}

const HandPaints& handPaints()
{
    static const HandPaints p = [] {
        HandPaints out {
            .sheenLeft = themed::sheenGradient(paleYellow, 0.67, 0.72),
            .sheenRight = themed::sheenGradient(paleYellow, 0.53, 0.72),
            .legSheen = themed::sheenGradient(paleYellow, 0.76, 0.76),
            .ringFade = ringFadeGradient(),
            .outlineFade = outlineFadeGradient(),
        };
        return out;
    }();
    return p;
}

}

const std::array<QRectF, 5> StarGeometry::faceKeepOut {
    keepOut(155, 197, 36, 44),
    keepOut(289, 197, 36, 44),
    keepOut(117, 244, 26, 20),
    keepOut(325, 238, 26, 20),
    keepOut(225, 256, 48, 28),
};

const QPainterPath& StarGeometry::body()
{
    return themed::pathOnce<bodyCommands>();
}

const QPainterPath& StarGeometry::lowerShade()
{
    return themed::pathOnce<lowerShadeCommands>();
}

const QPainterPath& StarGeometry::rightShade()
{
    return themed::pathOnce<rightShadeCommands>();
}

const QPainterPath& StarGeometry::edgeLight()
{
    return themed::pathOnce<edgeLightCommands>();
}

void StarGeometry::hand(bool left, double f, QPainterPath& out)
{
    const auto p = [left](double x, double y) { return QPointF(left ? 435 - x : x, y); };
    out.clear();
    out.moveTo(p(344, 266));
    out.cubicTo(p(350, 273), p(362, 279), p(380, 268 + 0.4 * f));
    out.cubicTo(p(390, 262 + 0.6 * f), p(389, 247 + f), p(402, 243 + f));
    out.cubicTo(p(416, 237 + f), p(430, 243 + f), p(431, 256 + f));
    out.cubicTo(p(434, 283 + f), p(405, 307), p(371, 307));
    out.cubicTo(p(357, 307), p(344, 312), p(340, 297));
    out.cubicTo(p(337, 287), p(337, 273), p(344, 266));
    out.closeSubpath();
}

double StarGeometry::handFlap(bool left, double armValue, double time)
{
    const double idle = left ? 7 * std::sin(3.6 * time) : 6 * std::sin(3.6 * time + 1.1);
    return idle + themed::raiseOf(armValue) * (6 * std::sin(11 * time) - 5);
}

double StarGeometry::handAngle(double armValue, double time)
{
    const double v = finiteOr(armValue, 0.0);
    return raisedTurn * themed::raiseOf(v) + (v < 0 ? 0.6 * v : 0.0) + 0.06 * std::sin(1.8 * time);
}

QPointF StarGeometry::shoulderFor(bool left, double armValue)
{
    const double r = themed::raiseOf(armValue);
    const QPointF right = restShoulder + (raisedShoulder - restShoulder) * r;
    return left ? QPointF(435 - right.x(), right.y()) : right;
}

QPointF StarGeometry::pivotFor(bool left)
{
    return left ? QPointF(93, 282) : QPointF(342, 282);
}

void StarGeometry::leg(double amount, QPainterPath& out, QPointF& foot)
{
    const double a = clampTo(finiteOr(amount, 0.0), -1.0, 1.0);
    const double e = std::pow(std::max(0.0, a), 1.5);
    const double x = 16 * a - 17;
    const double y = 61 - 30 * e;
    foot = QPointF(x, y);
    out.clear();
    out.moveTo(-23, -8);
    out.lineTo(20, -8);
    out.cubicTo(20, 17, x + 39, y - 12, x + 22, y + 4);
    out.cubicTo(x + 10, y + 17, x - 17, y + 15, x - 25, y + 3);
    out.cubicTo(x - 33, y - 11, x - 18, y - 18, x - 11, y - 20);
    out.quadTo(-24, 21, -23, -8);
    out.closeSubpath();
}

void StarGeometry::enter(Canvas& canvas, const QRectF& rect)
{
    themed::enterGrid(canvas, rect, gridWidth, gridShift);
}

const QPainterPath& StarGeometry::face()
{
    static const QPainterPath path = [] {
        QPainterPath all;
        // An eye's area overlaps its cheek's: by the even-odd rule the overlap would be
        // a hole, and the shoulder rings would paint over the corner of the eye.
        all.setFillRule(Qt::WindingFill);
        for (const QRectF& area : faceKeepOut)
            all.addRect(area);
        // One shape for the five areas, so cutting them out is one clip.
        return all.simplified();
    }();
    return path;
}

void StarGeometry::clipOutFace(Canvas& canvas)
{
    canvas.clipPath(face(), ClipOp::difference);
}

void StarGeometry::finish(Canvas& canvas)
{
    // Built once: the hands paint this finish eight times a frame.
    static const themed::BodyFinish finished(finishSpec, body(), lowerShade(), rightShade(), edgeLight());
    finished.paint(canvas);
}

void StarGeometry::paintGold(Canvas& canvas)
{
    canvas.drawPath(body(), Paint { .shader = &gold() });
    finish(canvas);
}

void StarBody::draw(const PartContext& context, const QRectF& rect, const TextureSpec&) const
{
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    StarGeometry::enter(canvas, rect);
    m_still.paint(canvas, outlinedBounds, [](Canvas& c) {
        // The outline goes under the fill, so only its outer half shows.
        c.drawPath(StarGeometry::body(), themed::outline(outlineColour, bandWidth));
        StarGeometry::paintGold(c);
    });
}

ChannelSet StarLegs::channels()
{
    return themed::legChannels();
}

void StarLegs::draw(const PartContext& context, const QRectF& rect, const TextureSpec&) const
{
    static const themed::SidedFill fill = themed::sidedFill(legRamp);
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    StarGeometry::enter(canvas, rect);
    for (const bool left : { true, false }) {
        const double d = left ? -1.0 : 1.0;
        const themed::LegValue value = themed::legValueOf(
            themed::channelValue(context.pose, left ? Channel::legLeft : Channel::legRight));
        QPointF foot;
        StarGeometry::leg(value.amount, m_leg, foot);
        const CanvasSave side(canvas);
        canvas.translate(left ? 168 : 270, 371);
        canvas.scale(left ? 1 : -1, 1);
        canvas.rotate(-0.28 * value.amount);
        canvas.translate(foot);
        m_leg.translate(-foot);
        canvas.drawPath(m_leg, Paint { .shader = &fill.of(left) });
        {
            const CanvasSave clipped(canvas);
            canvas.clipPath(m_leg);
            themed::sheen(canvas, { QPointF(6 * d, -7), 11, 6, 0.25 * d }, handPaints().legSheen);
        }
        canvas.drawPath(m_leg, themed::outline(outlineColour, legWidth));
    }
}

ChannelSet StarHands::channels()
{
    return themed::armChannels();
}

StarHands::Posed StarHands::posedHand(bool left, double armValue, double time)
{
    const double angle = StarGeometry::handAngle(armValue, time);
    return {
        .shoulder = StarGeometry::shoulderFor(left, armValue),
        .pivot = StarGeometry::pivotFor(left),
        .angle = left ? angle : -angle,
        .flap = StarGeometry::handFlap(left, armValue, time),
    };
}

void StarHands::draw(const PartContext& context, const QRectF& rect, const TextureSpec&) const
{
    const double t = finiteOr(context.scene.time, 0.0);
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    StarGeometry::enter(canvas, rect);
    for (const bool left : { true, false }) {
        const double v = themed::channelValue(context.pose, left ? Channel::armLeft : Channel::armRight);
        paintHand(canvas, left, posedHand(left, v, t));
    }
}

void StarHands::paintHand(Canvas& canvas, bool left, const Posed& posed) const
{
    StarGeometry::hand(left, posed.flap, m_hand);
    const auto place = [&posed](Canvas& c) {
        c.translate(posed.shoulder);
        c.rotate(posed.angle);
        c.translate(-posed.pivot);
    };
    const QRectF square(posed.shoulder.x() - shoulderSquare / 2, posed.shoulder.y() - shoulderSquare / 2,
        shoulderSquare, shoulderSquare);
    // The outline in full where the hand lies off the body. Over the body it fades in only
    // past the last ring: an outline left under the rings' fade showed through as a ghost,
    // and one stopped at the square's edge or the face areas' ended in a hard cut.
    {
        const CanvasSave band(canvas);
        canvas.clipPath(StarGeometry::body(), ClipOp::difference);
        place(canvas);
        canvas.drawPath(m_hand, themed::outline(outlineColour, bandWidth));
    }
    QTransform placed;
    placed.translate(posed.shoulder.x(), posed.shoulder.y());
    placed.rotateRadians(posed.angle);
    placed.translate(-posed.pivot.x(), -posed.pivot.y());
    const QRectF reach = placed.mapRect(m_hand.boundingRect()).adjusted(-bandWidth, -bandWidth, bandWidth, bandWidth);
    double farthest = 0.0;
    for (const QPointF corner : { reach.topLeft(), reach.topRight(), reach.bottomLeft(), reach.bottomRight() })
        farthest = std::max(farthest, std::hypot(corner.x() - posed.shoulder.x(), corner.y() - posed.shoulder.y()));
    if (farthest > rings.back().radius) {
        // Within the square the face areas stay clear of it, as of the rings.
        m_keepOut.clear();
        m_keepOut.setFillRule(Qt::WindingFill);
        for (const QRectF& area : StarGeometry::faceKeepOut) {
            const QRectF cut = area.intersected(square);
            if (!cut.isEmpty())
                m_keepOut.addRect(cut);
        }
        const CanvasSave band(canvas);
        canvas.clipPath(StarGeometry::body());
        if (!m_keepOut.isEmpty())
            canvas.clipPath(m_keepOut, ClipOp::difference);
        canvas.saveLayer(reach);
        {
            const CanvasSave posedHand(canvas);
            place(canvas);
            canvas.drawPath(m_hand, themed::outline(outlineColour, bandWidth));
        }
        canvas.translate(posed.shoulder);
        canvas.drawRect(reach.translated(-posed.shoulder), Paint { .blend = BlendMode::dstIn, .shader = &handPaints().outlineFade });
    }
    {
        const CanvasSave filled(canvas);
        place(canvas);
        canvas.drawPath(m_hand, Paint { .shader = &gold() });
        canvas.clipPath(m_hand);
        const HandPaints& paints = handPaints();
        if (left)
            themed::sheen(canvas, { { 20, posed.flap + 253 }, 10, 7, -0.5 }, paints.sheenLeft);
        else
            themed::sheen(canvas, { { 406, posed.flap + 252 }, 10, 6, -0.35 }, paints.sheenRight);
    }
    // Gold over the arm's root, fading out from the shoulder, never over the face. The
    // nested rings of body all show the same picture, so it is painted once and faded by
    // the rings' combined opacities.
    const double outer = rings.back().radius + 2;
    const CanvasSave ring(canvas);
    StarGeometry::clipOutFace(canvas);
    canvas.saveLayer(QRectF(posed.shoulder.x() - outer, posed.shoulder.y() - outer, 2 * outer, 2 * outer));
    m_gold.paint(canvas, goldBounds, &StarGeometry::paintGold);
    canvas.translate(posed.shoulder);
    // The fade reaches past the layer on every side: the layer is rounded out to whole
    // pixels, and a rim the fade left uncovered kept the body at full strength, a hard
    // line across a raised arm.
    const double fadeOuter = outer + 4;
    canvas.drawRect(QRectF(-fadeOuter, -fadeOuter, 2 * fadeOuter, 2 * fadeOuter),
        Paint { .blend = BlendMode::dstIn, .shader = &handPaints().ringFade });
}

}
