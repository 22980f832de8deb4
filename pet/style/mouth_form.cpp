#include "pet/style/mouth_form.h"

#include <array>
#include <cmath>

namespace pemmo {

namespace {

struct MouthRow {
    std::string_view label;
    MouthForm form;
};

// Closed mouths are single lines (upper + lower below 0.02); the open ones get a dark
// opening, and teeth or a tongue add the outline stroke.
constexpr std::array<MouthRow, mouthShapeCount> rows { {
    { "Flat", { .halfWidth = 0.34, .roundness = 0.5, .weight = 0.09 } },
    { "Smile", { .halfWidth = 0.40, .curve = 0.55, .roundness = 0.6, .weight = 0.09 } },
    // An open D: a flat-ish top lip over a deep, curved lower one.
    { "Grin", { .halfWidth = 0.46, .curve = 0.5, .upper = 0.04, .lower = 0.26, .roundness = 0.35, .weight = 0.08 } },
    { "Toothy grin",
        { .halfWidth = 0.50, .curve = 0.45, .upper = 0.06, .lower = 0.30, .roundness = 0.4, .weight = 0.08, .teeth = 0.38 } },
    { "Frown", { .halfWidth = 0.36, .curve = -0.5, .roundness = 0.6, .weight = 0.09 } },
    { "Smirk", { .halfWidth = 0.34, .curve = 0.3, .roundness = 0.5, .weight = 0.09, .tilt = 0.28 } },
    // A small round opening.
    { "Oh", { .halfWidth = 0.16, .upper = 0.18, .lower = 0.20, .roundness = 1.0, .weight = 0.08 } },
    // A shout: wide open, teeth above and the tongue low in the mouth.
    { "Wide",
        { .halfWidth = 0.44,
            .curve = 0.1,
            .upper = 0.20,
            .lower = 0.34,
            .roundness = 0.85,
            .weight = 0.08,
            .teeth = 0.22,
            .tongue = 0.45 } },
    // Pursed lips blowing: a tiny round hole.
    { "Blow", { .halfWidth = 0.09, .upper = 0.08, .lower = 0.09, .roundness = 1.0, .weight = 0.10 } },
    // A small smiling opening with the tongue hanging most of an opening below the lip.
    { "Tongue out",
        { .halfWidth = 0.36, .curve = 0.35, .upper = 0.02, .lower = 0.12, .roundness = 0.5, .weight = 0.09, .tongue = 1.9 } },
} };

const MouthRow& rowOf(MouthShape shape)
{
    const auto index = static_cast<std::size_t>(shape);
    return rows[index < rows.size() ? index : 0];
}

}

MouthForm MouthForm::lerp(const MouthForm& a, const MouthForm& b, double t)
{
    // A blend amount that is not a number keeps the first form.
    if (!(t > 0))
        return a;
    if (t >= 1)
        return b;
    const auto mix = [t](double x, double y) { return x * (1 - t) + y * t; };
    return {
        .halfWidth = mix(a.halfWidth, b.halfWidth),
        .curve = mix(a.curve, b.curve),
        .upper = mix(a.upper, b.upper),
        .lower = mix(a.lower, b.lower),
        .roundness = mix(a.roundness, b.roundness),
        .weight = mix(a.weight, b.weight),
        .teeth = mix(a.teeth, b.teeth),
        .tongue = mix(a.tongue, b.tongue),
        .tilt = mix(a.tilt, b.tilt),
    };
}

const MouthForm& mouthForm(MouthShape shape)
{
    return rowOf(shape).form;
}

std::string_view mouthLabel(MouthShape shape)
{
    return rowOf(shape).label;
}

}
