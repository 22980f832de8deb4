#include "pet/rig/head_part.h"

#include "pet/rig/body_outlines.h"
#include "pet/rig/face_ink.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/pixel_rect.h"

#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// Body radii the outline's line, its keyline and their anti-aliasing reach beyond it.
constexpr double lineReach = 0.1;

QPointF bodyCentre(const FaceFrame& frame)
{
    return frame.headCentre() + QPointF(0, 0.62 * frame.unit);
}

// Hatching and a dust ball's fibres are lines a fraction of a pixel wide, which a picture
// drawn finer and laid by a transform shows softer than they are drawn where they lie.
bool hasHairlines(BodyDetail detail)
{
    return detail == BodyDetail::hatching || detail == BodyDetail::dust;
}

}

bool HeadPart::shows(const PartContext& context) const
{
    // A face of exactly the painted background colour would not show.
    return !(context.config.faceColor == context.config.backgroundColor && context.paintBackground);
}

void HeadPart::paint(const PartContext& context) const
{
    if (!shows(context))
        return;
    const EyeConfig& config = context.config;
    const FaceFrame& frame = context.frame;
    const QPointF centre = bodyCentre(frame);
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

QRectF HeadPart::reachInRadii(const EyeStyleSpec& spec) const
{
    if (m_reachOf != &spec) {
        QPainterPath outline;
        body_outlines::pathInto(outline, spec, QPointF(0, 0), 1.0);
        m_reach = outline.boundingRect() | BodyDetails::reach(spec.detail);
        m_reachOf = &spec;
    }
    return m_reach;
}

int HeadPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const EyeStyleSpec& spec = context.spec;
    const FaceFrame& frame = context.frame;
    const double radius = frame.bodyRadius;
    if (spec.bodyWaveRate != 0 || hasHairlines(spec.detail) || !shows(context) || !(radius > 0) || !std::isfinite(radius))
        return 0;
    const QPointF centre = bodyCentre(frame);
    const QRectF reach = reachInRadii(spec);
    QRectF bounds(reach.topLeft() * radius, reach.bottomRight() * radius);
    SpriteKey key;
    key.add(radius);
    if (spec.detail == BodyDetail::frogEyes) {
        // The bumps sit round the eyes, which move about the body with the features.
        const double bump = BodyDetails::bumpRadius * frame.eyeRadius;
        // The step is rounded down to an octave, so that it stays put while the body squashes.
        const double unitPx = largestStretch(context.canvas.transform());
        const double step = unitPx > 0 ? std::exp2(std::floor(std::log2(bumpStepPx / unitPx))) : 0.0;
        for (const bool left : { true, false }) {
            const QPointF eye = frame.eyeCentre(left) - centre;
            bounds |= QRectF(eye.x() - bump, eye.y() - bump, 2 * bump, 2 * bump);
            key.add(step > 0 ? std::round(eye.x() / step) : eye.x()).add(step > 0 ? std::round(eye.y() / step) : eye.y());
        }
        key.add(frame.eyeRadius).add(frame.unit);
    }
    const double margin = lineReach * radius;
    out[0] = PartSprite { .place = QTransform::fromTranslate(centre.x(), centre.y()),
        .bounds = bounds.adjusted(-margin, -margin, margin, margin),
        .key = key.value(),
        .unplaced = true,
        .ofPaths = true };
    return 1;
}

void HeadPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    (void)index;
    (void)bend;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    const QPointF centre = bodyCentre(context.frame);
    // From the body's layer to its own units about its centre, and on to the picture.
    canvas.concat(QTransform::fromTranslate(-centre.x(), -centre.y()) * ownToDevice * canvas.transform().inverted());
    paint(context);
}

}
