#include "pet/rig/eye_fit.h"

#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pemmo {
namespace {

// The fit worked out on a thread that laid no face out before.
double freshScale(const EyeStyleSpec& spec, const EyeConfig& config, double spacing)
{
    double scale = 0;
    std::thread([&] { scale = eye_fit::scale(spec, config, spacing); }).join();
    return scale;
}

// A fit kept from the last layout stands for the next only where nothing it depends on
// changed: each change of the style, the pupils or the spacing gives the fit worked out anew.
TEST(EyeFitTest, EachLayoutGetsTheFitOfItsOwnValues)
{
    struct Layout {
        EyeStyle style;
        double pupilScale;
        double pupilTravel;
        double spacing;
    };
    const std::vector<Layout> layouts { { EyeStyle::sprout, 0.26, 0.42, 1.0 }, { EyeStyle::sprout, 0.26, 0.42, 1.0 },
        { EyeStyle::sprout, 0.26, 0.42, 1.6 }, { EyeStyle::sprout, 0.26, 0.9, 1.6 }, { EyeStyle::cocoa, 0.26, 0.9, 1.6 },
        { EyeStyle::cocoa, 0.4, 0.9, 1.6 }, { EyeStyle::slink, 0.4, 0.9, 1.6 }, { EyeStyle::googly, 0.4, 0.9, 1.6 },
        { EyeStyle::sprout, 0.26, 0.42, 1.0 } };
    std::vector<double> scales;
    for (const Layout& layout : layouts) {
        EyeConfig config = EyeConfig {}.withStyle(layout.style);
        config.pupilScale = layout.pupilScale;
        config.pupilTravel = layout.pupilTravel;
        const EyeStyleSpec& spec = styleSpec(layout.style);
        const double scale = eye_fit::scale(spec, config, layout.spacing);
        EXPECT_DOUBLE_EQ(scale, freshScale(spec, config, layout.spacing)) << styleId(layout.style) << " " << layout.spacing;
        scales.push_back(scale);
    }
    // The layouts ask for fits of their own, not one for all.
    EXPECT_NE(scales[0], scales[2]);
    EXPECT_NE(scales[4], scales[5]);
}

}
}
