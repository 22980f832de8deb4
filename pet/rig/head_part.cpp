#include "pet/rig/head_part.h"

#include "pet/rig/body_outlines.h"
#include "pet/rig/face_ink.h"
#include "pet/settings/eye_config.h"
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
    const QPointF centre = frame.headCentre() + QPointF(0, 0.62 * frame.unit);
    const double rate = context.spec.bodyWaveRate;
    const double phase = rate != 0 ? 2 * std::numbers::pi * context.scene.time * rate : 0.0;
    // Stored as is: a face colour of 0 is a transparent body.
    const Argb face = static_cast<Argb>(config.faceColor);
    const BodyDetail detail = context.spec.detail;
    const BodyDetails::Body body { .centre = centre,
        .radius = frame.bodyRadius,
        .face = face,
        .tones = m_body.tones(face, centre, frame.bodyRadius),
        .accent = static_cast<Argb>(config.rimColor) };
    m_details.paintBehind(context.canvas, detail, body, m_body);
    body_outlines::pathInto(m_outline, context.spec, centre, frame.bodyRadius, phase);
    if (detail == BodyDetail::frogEyes)
        m_details.addEyeBumps(m_outline, frame);
    m_body.paint(context.canvas, m_outline, face, centre, frame.bodyRadius, face_ink::keylineOf(config, context.spec));
    m_details.paintOver(context.canvas, detail, body, m_outline, m_body);
}

}
