#include "pet/rig/head_part.h"

#include "pet/settings/eye_config.h"
#include "pet/style/body_outline.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <numbers>

namespace pemmo {

void HeadPart::paint(const PartContext& context) const
{
    const EyeConfig& config = context.config;
    // A face of exactly the painted background colour would not show.
    if (config.faceColor == config.backgroundColor && context.paintBackground)
        return;
    const FaceFrame& frame = context.frame;
    const double radius = 1.32 * (frame.eyeSpacing + frame.unit);
    const QPointF centre = frame.headCentre() + QPointF(0, 0.62 * frame.unit);
    const double rate = context.spec.bodyWaveRate;
    const double phase = rate != 0 ? 2 * std::numbers::pi * context.scene.time * rate : 0.0;
    BodyOutline::pathInto(m_outline, centre, context.spec.bodyShape, radius, phase);
    // Stored as is: a face colour of 0 is a transparent body.
    context.canvas.drawPath(m_outline, Paint::fill(static_cast<Argb>(config.faceColor)));
}

}
