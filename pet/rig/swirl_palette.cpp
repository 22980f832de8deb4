#include "pet/rig/swirl_palette.h"

#include "pet/rig/argb_mix.h"
#include "pet/rig/unit_hash.h"
#include "toolkit/hsl_color.h"
#include "toolkit/numbers.h"

namespace pemmo {

SwirlPalette SwirlPalette::of(Argb iris, Argb highlight)
{
    const Hsl base = hslFromArgb(iris);
    // The iris colour turned by `turn` degrees, its lightness and saturation scaled.
    const auto tint = [&base](double turn, double lightness, double saturation) {
        const Hsl t = base.turned(turn)
                          .withLightness(clampTo(base.lightness * lightness, 0.05, 0.95))
                          .withSaturation(clampTo(base.saturation * saturation, 0.0, 1.0));
        return argbFromHsl(t);
    };
    // Sparks in the highlight colour, a few pale strands, and the body in near-iris hues.
    const Argb spark = withOpacity(highlight, 0.95);
    const Argb strand = withOpacity(mixArgb(tint(0.0, 1.6, 0.55), highlight, 0.35), 0.85);

    SwirlPalette out;
    for (int i = 0; i < strokeCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out.widths[k] = 0.05 + 0.055 * unitHash(47 * i);
        const double x = unitHash(43 * i);
        if (x > 0.88)
            out.colours[k] = spark;
        else if (x > 0.68)
            out.colours[k] = strand;
        else
            out.colours[k] = withOpacity(tint(30.0 * unitHash(53 * i) - 15.0, 0.5 + 0.8 * unitHash(59 * i), 1.0), 0.95);
    }
    return out;
}

}
