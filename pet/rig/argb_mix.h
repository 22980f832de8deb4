#pragma once

#include "toolkit/argb.h"

namespace pemmo {

// `from` moved the fraction `t` (0..1) of the way to `to`, every channel alpha included,
// rounding down as the settings' dark iris colour does.
constexpr Argb mixArgb(Argb from, Argb to, double t)
{
    const auto toward = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
    return argbOf(toward(alphaOf(from), alphaOf(to)), toward(redOf(from), redOf(to)),
        toward(greenOf(from), greenOf(to)), toward(blueOf(from), blueOf(to)));
}

// The colour with its own alpha multiplied by `opacity` (0..1), so a translucent colour
// stays as translucent relative to its layer.
constexpr Argb fadedBy(Argb colour, double opacity)
{
    return withOpacity(colour, opacity * alphaOf(colour) / 255.0);
}

}
