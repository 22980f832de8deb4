#include "pet/rig/procedural/weather_parts.h"

#include "pet/rig/procedural/ambient_glyphs.h"
#include "pet/rig/procedural/weather_layout.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/gradient.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>

namespace pemmo {

namespace {

constexpr Argb white = 0xFFFFFFFF;
constexpr Argb rainColour = 0xFFBBDEFB;
constexpr Argb sunColour = 0xFFFFF3C4;
// Canvas units between the samples of a cloud's outline: finer than its puffs' bumps.
constexpr double outlineStep = 3.0;

// The gradients are laid out once in unit space and drawn under a transform with the
// paint's alpha, so moving and fading marks never build a new one.

// Top to bottom of a unit-high box: 0.3 of the full alpha to all of it.
const Gradient& fogWashGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, withOpacity(white, 0.3) }, { 1.0, white } } };
    static const Gradient gradient = Gradient::linear(QPointF(0, 0), QPointF(0, 1), stops);
    return gradient;
}

// A bank's glow about a unit circle, stretched to the bank's oval when drawn.
const Gradient& fogBankGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.04, white }, { 1.0, withAlpha(white, 0) } } };
    static const Gradient gradient = Gradient::radial(QPointF(0, 0), 1.0, stops);
    return gradient;
}

const Gradient& sunGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, sunColour }, { 1.0, withAlpha(sunColour, 0) } } };
    static const Gradient gradient = Gradient::radial(QPointF(0, 0), 1.0, stops);
    return gradient;
}

// Top to bottom of a unit-high box: all of the alpha to 0.45 of it.
const Gradient& cloudGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, white }, { 1.0, withOpacity(white, 0.45) } } };
    static const Gradient gradient = Gradient::linear(QPointF(0, 0), QPointF(0, 1), stops);
    return gradient;
}

// Solid colours laid on as gradients: the raster engine fills large anti-aliased
// translucent paths several times faster with a gradient brush than with a plain colour.
const Gradient& solidWhite()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, white }, { 1.0, white } } };
    static const Gradient gradient = Gradient::linear(QPointF(0, 0), QPointF(0, 1), stops);
    return gradient;
}

const Gradient& rainGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, rainColour }, { 1.0, rainColour } } };
    static const Gradient gradient = Gradient::linear(QPointF(0, 0), QPointF(0, 1), stops);
    return gradient;
}

// Fills the rectangle under a frame whose origin is at `origin` and whose unit is `scale`
// canvas units each way.
void fillScaled(Canvas& canvas, const QRectF& rect, QPointF origin, double scaleX, double scaleY, const Paint& paint)
{
    const CanvasSave saved(canvas);
    canvas.translate(origin);
    canvas.scale(scaleX, scaleY);
    canvas.drawRect(QRectF((rect.left() - origin.x()) / scaleX, (rect.top() - origin.y()) / scaleY,
                        rect.width() / scaleX, rect.height() / scaleY),
        paint);
}

void paintFog(Canvas& canvas, QSizeF size, double t, double k)
{
    if (size.height() > 0) {
        const Paint wash { .color = withOpacity(white, weather::fogWashBottom(k)), .shader = &fogWashGradient() };
        fillScaled(canvas, weather::washRect(size), QPointF(0, 0), 1.0, size.height(), wash);
    }
    for (int i = 0; i < weather::fogBankCount; ++i) {
        const weather::FogBank bank = weather::fogBank(i, t, k, size);
        if (!(bank.width > 0) || !(bank.height > 0) || !(bank.alpha > 0))
            continue;
        // The glow stretched over the bank's oval and faded to nothing at its rim: as soft
        // at the top and bottom as at the ends, and a plain rectangle to fill, which the
        // raster engine draws many times faster than a wide anti-aliased oval.
        const CanvasSave saved(canvas);
        canvas.translate(bank.oval);
        canvas.scale(bank.width / 2, bank.height / 2);
        canvas.drawRect(QRectF(-1, -1, 2, 2), Paint { .color = withOpacity(white, bank.alpha), .shader = &fogBankGradient() });
    }
}

void paintSunshine(Canvas& canvas, QSizeF size)
{
    const double r = 1.4 * std::min(size.width(), size.height());
    if (!(r > 0))
        return;
    const QPointF centre(0.15 * size.width(), 0.05 * size.height());
    fillScaled(canvas, weather::washRect(size), centre, r, r,
        Paint { .color = withOpacity(white, 0.26), .shader = &sunGradient() });
}

void paintStars(Canvas& canvas, QSizeF size, double t)
{
    for (int i = 0; i < weather::starCount; ++i) {
        const weather::Dot dot = weather::star(i, t, size);
        canvas.drawCircle(dot.centre, dot.radius, Paint::fill(withOpacity(white, dot.alpha)));
    }
}

// A line `half` to either side of the segment, ending in points `half` beyond its ends.
void addStreak(QPainterPath& path, const QLineF& line, double half)
{
    const double length = line.length();
    if (!(length > 0))
        return;
    const QPointF along = QPointF(line.dx(), line.dy()) * (half / length);
    const QPointF across(-along.y(), along.x());
    path.moveTo(line.p1() - along);
    path.lineTo(line.p1() + across);
    path.lineTo(line.p2() + across);
    path.lineTo(line.p2() + along);
    path.lineTo(line.p2() - across);
    path.lineTo(line.p1() - across);
    path.closeSubpath();
}

double sceneTime(const PartContext& context)
{
    return finiteOr(context.scene.time, 0.0);
}

// Where an effect is drawn: the washes behind the pet, what falls or floats in front of it.
enum class WeatherSide : std::uint8_t { none, behind, front };

WeatherSide sideOf(AmbientEffect effect)
{
    switch (effect) {
    case AmbientEffect::none:
        return WeatherSide::none;
    case AmbientEffect::fog:
    case AmbientEffect::sunshine:
    case AmbientEffect::stars:
        return WeatherSide::behind;
    case AmbientEffect::zzz:
    case AmbientEffect::notes:
    case AmbientEffect::spoken:
    case AmbientEffect::rain:
    case AmbientEffect::snow:
    case AmbientEffect::storm:
    case AmbientEffect::clouds:
        return WeatherSide::front;
    }
    return WeatherSide::none;
}

bool isGlyphs(AmbientEffect effect)
{
    return effect == AmbientEffect::zzz || effect == AmbientEffect::notes || effect == AmbientEffect::spoken;
}

double strength(const PartContext& context)
{
    return clampTo(finiteOr(context.scene.intensity, 0.0), 0.0, 1.0);
}

}

bool skipWeather(const PartContext& context)
{
    return context.frame.surface == EyeSurface::floating && isWeather(context.scene.effect);
}

bool showsWeather(const PartContext& context)
{
    return context.scene.effect != AmbientEffect::none && !skipWeather(context);
}

bool WeatherBehindPart::shows(const PartContext& context) const
{
    return showsWeather(context) && sideOf(context.scene.effect) == WeatherSide::behind;
}

void WeatherBehindPart::paint(const PartContext& context) const
{
    if (skipWeather(context))
        return;
    Canvas& canvas = context.canvas;
    const QSizeF size = context.frame.size;
    switch (context.scene.effect) {
    case AmbientEffect::fog:
        paintFog(canvas, size, sceneTime(context), strength(context));
        break;
    case AmbientEffect::sunshine:
        paintSunshine(canvas, size);
        break;
    case AmbientEffect::stars:
        paintStars(canvas, size, sceneTime(context));
        break;
    case AmbientEffect::none:
    case AmbientEffect::zzz:
    case AmbientEffect::notes:
    case AmbientEffect::spoken:
    case AmbientEffect::rain:
    case AmbientEffect::snow:
    case AmbientEffect::storm:
    case AmbientEffect::clouds:
        break;
    }
}

bool WeatherFrontPart::shows(const PartContext& context) const
{
    const AmbientEffect effect = context.scene.effect;
    if (!showsWeather(context) || sideOf(effect) != WeatherSide::front)
        return false;
    return !isGlyphs(effect) || finiteOr(context.scene.ambientEnergy, 0.0) > weather::energyFloor;
}

void WeatherFrontPart::paint(const PartContext& context) const
{
    if (skipWeather(context))
        return;
    switch (context.scene.effect) {
    case AmbientEffect::rain:
        paintRain(context, false);
        break;
    case AmbientEffect::storm:
        paintRain(context, true);
        break;
    case AmbientEffect::snow:
        paintSnow(context);
        break;
    case AmbientEffect::clouds:
        paintClouds(context);
        break;
    case AmbientEffect::zzz:
    case AmbientEffect::notes:
    case AmbientEffect::spoken:
        paintGlyphs(context);
        break;
    case AmbientEffect::none:
    case AmbientEffect::fog:
    case AmbientEffect::sunshine:
    case AmbientEffect::stars:
        break;
    }
}

void WeatherFrontPart::paintRain(const PartContext& context, bool storm) const
{
    Canvas& canvas = context.canvas;
    const QSizeF size = context.frame.size;
    const double t = sceneTime(context);
    const double s = weather::rainStrength(storm, strength(context));
    for (const bool front : { false, true }) {
        const weather::RainLayer layer = weather::rainLayer(front, t, s);
        // One stroked path per layer: the drops of a layer share their colour and width.
        // Each drop is a line of the layer's width with pointed ends standing in for round
        // caps (at a pixel or two wide they look alike); one filled path per layer draws
        // many times faster than as many stroked lines.
        m_path.clear();
        m_path.setFillRule(Qt::WindingFill);
        for (int j = 0; j < layer.count; ++j)
            addStreak(m_path, weather::rainDrop(layer, j, t, s, size), layer.width / 2);
        canvas.drawPath(m_path, Paint { .color = withOpacity(white, layer.alpha), .shader = &rainGradient() });
    }
    if (storm) {
        const double flash = weather::stormFlash(t);
        if (flash > 0)
            canvas.drawRect(weather::washRect(size), Paint::fill(withOpacity(white, flash)));
    }
}

void WeatherFrontPart::paintSnow(const PartContext& context) const
{
    const double t = sceneTime(context);
    const double k = strength(context);
    const int count = weather::snowFlakeCount(k);
    for (int i = 0; i < count; ++i) {
        const weather::Dot flake = weather::snowFlake(i, t, k, context.frame.size);
        context.canvas.drawCircle(flake.centre, flake.radius, Paint::fill(withOpacity(white, flake.alpha)));
    }
}

void WeatherFrontPart::paintClouds(const PartContext& context) const
{
    Canvas& canvas = context.canvas;
    const QSizeF size = context.frame.size;
    const double t = sceneTime(context);
    const double k = strength(context);
    const double rim = 0.028 * size.width();
    for (int h = 0; h < weather::cloudCount; ++h) {
        const weather::Cloud cloud = weather::cloud(h, t, k, size);
        // The rim: the outer half of a line along the outline, that is the ring between
        // the outline grown by half the line's width and the outline itself.
        m_path.clear();
        m_path.setFillRule(Qt::OddEvenFill);
        weather::addCloudOutline(m_path, cloud, h, t, outlineStep, rim / 2);
        weather::addCloudOutline(m_path, cloud, h, t, outlineStep);
        canvas.drawPath(m_path, Paint { .color = withOpacity(white, 0.3 * cloud.alpha), .shader = &solidWhite() });

        m_path.clear();
        weather::addCloudOutline(m_path, cloud, h, t, outlineStep);
        const QRectF bounds = m_path.boundingRect();
        if (!(bounds.height() > 0))
            continue;

        // The body, lighter toward its base: the outline is moved into a unit-high box
        // so that one gradient serves every cloud.
        const double top = bounds.top();
        const double height = bounds.height();
        for (int e = 0; e < m_path.elementCount(); ++e) {
            const QPainterPath::Element element = m_path.elementAt(e);
            m_path.setElementPositionAt(e, element.x, (element.y - top) / height);
        }
        const CanvasSave saved(canvas);
        canvas.translate(0, top);
        canvas.scale(1, height);
        canvas.drawPath(m_path, Paint { .color = withOpacity(white, cloud.alpha), .shader = &cloudGradient() });
    }
}

void WeatherFrontPart::paintGlyphs(const PartContext& context) const
{
    const double e = finiteOr(context.scene.ambientEnergy, 0.0);
    if (e <= weather::energyFloor)
        return;
    Canvas& canvas = context.canvas;
    const FaceFrame& frame = context.frame;
    const double t = sceneTime(context);
    const AmbientEffect effect = context.scene.effect;
    if (effect == AmbientEffect::zzz) {
        for (int i = 0; i < weather::zCount; ++i) {
            const weather::Glyph z = weather::sleepZ(i, t, e, frame.centre, frame.unit, frame.size.width());
            const CanvasSave saved(canvas);
            canvas.translate(z.at);
            drawZ(canvas, m_path, z.size, withOpacity(white, z.alpha));
        }
        return;
    }
    const Argb ink = static_cast<Argb>(context.config.highlightColor & 0xFFFFFFFF);
    for (int i = 0; i < weather::soundGlyphCount; ++i) {
        const weather::Glyph glyph = weather::soundGlyph(i, t, e, frame.centre, frame.unit);
        const Argb colour = withOpacity(ink, glyph.alpha);
        const CanvasSave saved(canvas);
        canvas.translate(glyph.at);
        canvas.rotate(glyph.turn);
        if (effect == AmbientEffect::spoken)
            drawSpoken(canvas, m_path, i, glyph.size, colour);
        else
            drawNote(canvas, m_path, i, glyph.size, colour);
    }
}

}
