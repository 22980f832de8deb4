#include "pet/rig/procedural/weather_parts.h"

#include "pet/eye_config.h"
#include "pet/rig/procedural/ambient_glyphs.h"
#include "pet/rig/procedural/weather_layout.h"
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

// The gradients are laid out once in unit space and drawn under a transform with the
// paint's alpha, so moving and fading marks never build a new one.

// Top to bottom of a unit-high box: 0.3 of the full alpha to all of it.
const Gradient& fogWashGradient()
{
    static const std::array<GradientStop, 2> stops { { { 0.0, withOpacity(white, 0.3) }, { 1.0, white } } };
    static const Gradient gradient = Gradient::linear(QPointF(0, 0), QPointF(0, 1), stops);
    return gradient;
}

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
        const double r = bank.glowRadius;
        if (!(r > 0) || !(bank.alpha > 0))
            continue;
        const CanvasSave saved(canvas);
        canvas.translate(bank.glow);
        canvas.scale(r);
        const QPointF at = (bank.oval - bank.glow) / r;
        const double w = bank.width / r;
        const double h = bank.height / r;
        canvas.drawOval(QRectF(at.x() - w / 2, at.y() - h / 2, w, h),
            Paint { .color = withOpacity(white, bank.alpha), .shader = &fogBankGradient() });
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

double sceneTime(const PartContext& context)
{
    return finiteOr(context.scene.time, 0.0);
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
        m_path.clear();
        for (int j = 0; j < layer.count; ++j) {
            const QLineF drop = weather::rainDrop(layer, j, t, s, size);
            m_path.moveTo(drop.p1());
            m_path.lineTo(drop.p2());
        }
        canvas.drawPath(m_path, Paint::stroke(withOpacity(rainColour, layer.alpha), layer.width, StrokeCap::round));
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
        m_path.clear();
        // The puffs overlap; winding joins them (ellipses and rectangles run the same way).
        m_path.setFillRule(Qt::WindingFill);
        for (int j = 0; j < weather::cloudPuffCount; ++j) {
            const weather::Puff puff = weather::cloudPuff(cloud, h, j, t);
            m_path.addEllipse(puff.centre, puff.radius, puff.radius);
        }
        m_path.addRect(QRectF(cloud.x - cloud.width / 2, cloud.base - 0.7 * cloud.puff, cloud.width, 0.7 * cloud.puff));
        const QRectF bounds = m_path.boundingRect();
        if (!(bounds.height() > 0))
            continue;

        // The rim: a stroke along the outline with its inner half cut away by the fill.
        canvas.saveLayer(bounds.adjusted(-rim, -rim, rim, rim));
        canvas.drawPath(m_path,
            Paint::stroke(withOpacity(white, 0.3 * cloud.alpha), rim, StrokeCap::butt, StrokeJoin::round));
        canvas.drawPath(m_path, Paint { .color = white, .blend = BlendMode::dstOut });
        canvas.restore();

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
