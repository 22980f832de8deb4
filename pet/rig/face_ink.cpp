#include "pet/rig/face_ink.h"

#include "pet/rig/face_frame.h"
#include "pet/rig/mouth_painter.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/hsl_color.h"

#include <algorithm>
#include <cmath>

namespace pemmo::face_ink {

namespace {

// How a plain body's tones sit around its colour, as in the painted pictures: the lit side
// a third of the way to white, the far side a little darker, the line well darker.
constexpr double lightLift = 0.35;
constexpr double shadeDrop = 0.2;
constexpr double lineLightness = 0.32;
constexpr double lineSaturation = 1.15;

Argb withLightness(Argb colour, double factor, double saturation = 1.0)
{
    const Hsl hsl = hslFromArgb(colour);
    return argbFromHsl(hsl.withLightness(std::clamp(hsl.lightness * factor, 0.0, 1.0))
                           .withSaturation(std::clamp(hsl.saturation * saturation, 0.0, 1.0)));
}

// The line of a body: its colour much darker. A pale colour's full saturation is only a
// tint; darkened at full strength it would turn a near-white body's line loud red.
Argb lineFor(Argb face)
{
    const Hsl hsl = hslFromArgb(face);
    const double saturation = hsl.saturation * std::sqrt(std::max(0.0, 1 - hsl.lightness)) * lineSaturation;
    return argbFromHsl(hsl.withLightness(hsl.lightness * lineLightness).withSaturation(std::clamp(saturation, 0.0, 1.0)));
}

// A keyline is a thin line: it stands out from the dark desktop as a mark does.
constexpr double keylineContrast = markContrast;

// The face's colour lightened until it stands out from the dark desktop by
// `keylineContrast`; 0 where the body stands out by itself, even on its shaded side.
Argb keylineFor(Argb face, Argb shade)
{
    if (contrastRatio(shade, darkDesk) >= edgeContrast)
        return 0;
    const Hsl hsl = hslFromArgb(face);
    // Luminance grows with lightness: close in on the least lightness that suffices.
    double dark = hsl.lightness;
    double light = 1.0;
    for (int i = 0; i < 12; ++i) {
        const double middle = (dark + light) / 2;
        if (contrastRatio(argbFromHsl(hsl.withLightness(middle)), darkDesk) >= keylineContrast)
            light = middle;
        else
            dark = middle;
    }
    return withAlpha(argbFromHsl(hsl.withLightness(light)), alphaOf(face));
}

}

double contrastRatio(Argb a, Argb b)
{
    const double la = MouthPainter::luminance(a);
    const double lb = MouthPainter::luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

BodyTones bodyTones(Argb face)
{
    const Hsl hsl = hslFromArgb(face);
    const Argb light = argbFromHsl(hsl.withLightness(hsl.lightness + (1 - hsl.lightness) * lightLift));
    const Argb shade = withAlpha(withLightness(face, 1 - shadeDrop, 1.1), alphaOf(face));
    return { .light = withAlpha(light, alphaOf(face)),
        .base = face,
        .shade = shade,
        .line = withAlpha(lineFor(face), alphaOf(face)),
        .keyline = keylineFor(face, shade) };
}

Argb keylineOf(const EyeConfig& config, const EyeStyleSpec& spec)
{
    const Argb own = bodyTones(faceOf(config)).keyline;
    const auto rim = static_cast<Argb>(config.rimColor);
    // A screen glows, not the case round it.
    const bool glows = spec.rimGlow > 0 && spec.detail != BodyDetail::screen;
    if (own != 0 && glows && alphaOf(rim) == 0xFF && contrastRatio(rim, darkDesk) >= keylineContrast)
        return rim;
    return own;
}

Argb faceOf(const EyeConfig& config)
{
    return config.faceColor == 0 ? config.background() : static_cast<Argb>(config.faceColor);
}

Argb lineOf(const EyeConfig& config, const EyeStyleSpec& spec)
{
    if (spec.texture)
        return static_cast<Argb>(config.rimColor);
    return bodyTones(faceOf(config)).line;
}

Argb marksOf(const EyeConfig& config, const EyeStyleSpec& spec)
{
    return MouthPainter::inkFor(static_cast<Argb>(config.rimColor), lineOf(config, spec), faceOf(config));
}

namespace {

// Face units of the pet's own size (before the style's size factor) a crease keeps at
// least: 2 px on the desk, where a pet's unit is about 13 px.
constexpr double creaseUnits = 0.16;
// Device pixels a crease keeps at least, where a small face or a tall pet shown small
// would thin it to a hairline: a little over two, so that its antialiased edges still
// read as two.
constexpr double creasePixels = 2.2;

double creaseOwnWidth(const EyeStyleSpec& spec, const FaceFrame& frame)
{
    return creaseUnits * (spec.faceSize > 0 ? frame.unit / spec.faceSize : frame.unit);
}

double creasePixelWidth(const Canvas& canvas)
{
    // Device pixels per canvas unit here: the transform's mean stretch.
    const double pixelScale = std::sqrt(std::abs(canvas.transform().determinant()));
    return pixelScale > 0 && std::isfinite(pixelScale) ? creasePixels / pixelScale : 0.0;
}

}

Crease creaseOf(const EyeConfig& config, const EyeStyleSpec& spec, const FaceFrame& frame, const Canvas& canvas)
{
    return { .ink = marksOf(config, spec), .minWidth = std::max(creaseOwnWidth(spec, frame), creasePixelWidth(canvas)) };
}

bool creaseHeldInPixels(const EyeStyleSpec& spec, const FaceFrame& frame, const Canvas& canvas)
{
    return !(creaseOwnWidth(spec, frame) >= creasePixelWidth(canvas));
}

}
