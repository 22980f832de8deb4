#pragma once

#include "pet/core/ambient_effect.h"

#include <QPointF>

namespace pemmo {

class EyeDrive;

// The scalars of one frame, copied from the drive.
struct Scene {
    double excitement = 0.0;
    double phase = 0.0;
    double twirl = 0.0;
    QPointF offset;
    AmbientEffect effect = AmbientEffect::none;
    // Seconds.
    double time = 0.0;
    // The steps the clock comes in, seconds (see EyeSceneParams); none (zero): it runs on.
    double momentS = 0.0;
    double intensity = 0.0;
    double ambientEnergy = 0.0;

    bool operator==(const Scene&) const = default;

    [[nodiscard]] static Scene of(const EyeDrive& drive);
};

}
