/*
 * Converts colours between 8-bit ARGB and HSL, and makes changed copies of an Hsl. Fractions pass
 * through unitOr0 and hues wrap at 360, so out-of-range input still yields a usable colour.
 */
#include "toolkit/hsl_color.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

double unitOr0(double v)
{
    return clampTo(finiteOr(v, 0.0), 0.0, 1.0);
}

int toByte(double unit)
{
    return static_cast<int>(std::round(unitOr0(unit) * 255.0));
}

}

Hsl Hsl::turned(double degrees) const
{
    Hsl out = *this;
    // Hue 350 turned by 20 gives 10, and hue 10 turned by -30 gives 340.
    out.hue = floorMod(finiteOr(hue + degrees, 0.0), 360.0);
    return out;
}

Hsl Hsl::withLightness(double value) const
{
    Hsl out = *this;
    out.lightness = unitOr0(value);
    return out;
}

Hsl Hsl::withSaturation(double value) const
{
    Hsl out = *this;
    out.saturation = unitOr0(value);
    return out;
}

// The usual hexcone model (as in CSS Color 3, "HSL colour values").
Hsl hslFromArgb(Argb colour)
{
    const double r = redOf(colour) / 255.0;
    const double g = greenOf(colour) / 255.0;
    const double b = blueOf(colour) / 255.0;
    const double hi = std::max({ r, g, b });
    const double lo = std::min({ r, g, b });
    const double delta = hi - lo;

    Hsl out;
    out.alpha = alphaOf(colour) / 255.0;
    out.lightness = (hi + lo) / 2.0;
    // Leaving here also keeps the divisions below from dividing by zero, for black and white
    // included.
    if (delta <= 0.0)
        return out; // a grey: hue and saturation 0
    if (hi == r)
        out.hue = 60.0 * floorMod((g - b) / delta, 6.0);
    else if (hi == g)
        out.hue = 60.0 * ((b - r) / delta + 2.0);
    else
        out.hue = 60.0 * ((r - g) / delta + 4.0);
    out.saturation = clampTo(delta / (1.0 - std::abs(2.0 * out.lightness - 1.0)), 0.0, 1.0);
    return out;
}

Argb argbFromHsl(const Hsl& hsl)
{
    const double hue = floorMod(finiteOr(hsl.hue, 0.0), 360.0);
    const double s = unitOr0(hsl.saturation);
    const double l = unitOr0(hsl.lightness);
    const double chroma = (1.0 - std::abs(2.0 * l - 1.0)) * s;
    const double sector = hue / 60.0;
    const double second = chroma * (1.0 - std::abs(floorMod(sector, 2.0) - 1.0));
    // The amount added to all three channels to reach the lightness. Hue 90 at saturation 1 and
    // lightness 0.5 has chroma 1, second 0.5 and match 0; sector 1 then gives 128, 255, 0.
    const double match = l - chroma / 2.0;

    double r = 0, g = 0, b = 0;
    // The remainder keeps the case within 0 to 5 should rounding bring the sector to 6.
    switch (static_cast<int>(sector) % 6) {
    case 0: r = chroma, g = second; break;
    case 1: r = second, g = chroma; break;
    case 2: g = chroma, b = second; break;
    case 3: g = second, b = chroma; break;
    case 4: r = second, b = chroma; break;
    case 5: r = chroma, b = second; break;
    }
    return argbOf(toByte(hsl.alpha), toByte(r + match), toByte(g + match), toByte(b + match));
}

}
