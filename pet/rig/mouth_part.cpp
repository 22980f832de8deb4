/*
 * Resolves which mouth to show, in which ink and at what size, and hands that to the painter at
 * the point `mouthAnchor` works out. The painter's scratch paths are the only state kept between
 * frames, so everything drawn follows from the context passed in.
 */
#include "pet/rig/mouth_part.h"

#include "pet/rig/face_ink.h"
#include "pet/rig/face_reach.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/mouth_form.h"

namespace pemmo {

ChannelSet MouthPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::mouthShape));
    return set;
}

QPointF mouthAnchor(const FaceFrame& frame, const EyeStyleSpec& spec)
{
    const QPointF features = frame.featureCentre();
    // A picture without a mouth anchor leaves it at the picture's origin.
    if (!spec.texture || spec.texture->mouth.isNull())
        return { features.x(), features.y() + (spec.eyeAspect + 0.55) * frame.unit };
    // Only the anchor's offset from the head centre is kept and applied to the feature centre:
    // head centre x 100, mapped anchor 104 and features 110 put the mouth at 114.
    const QPointF p = spec.texture->map(frame.fit(*spec.texture), spec.texture->mouth);
    return features + (p - frame.headCentre());
}

void MouthPart::paint(const PartContext& context) const
{
    if (!context.frame.mouthEnabled)
        return;
    const EyeConfig& config = context.config;
    const EyeStyleSpec& spec = context.spec;
    const MouthForm& base = mouthForm(PoseFigures(context.basePose).mouthFigure().value_or(spec.mouthShape));
    // When the live pose names no mouth, the channel is not read and the base form is drawn
    // unblended.
    const std::optional<MouthShape> target = PoseFigures(context.pose).mouthFigure();
    const MouthForm form
        = target ? MouthForm::lerp(base, mouthForm(*target), context.pose[Channel::mouthShape]) : base;
    // A rim colour the user chose is theirs; else the face's marks' ink, which stands out.
    const Argb ink = config.rimChosen ? static_cast<Argb>(config.rimColor) : face_ink::marksOf(config, spec);
    const double size = context.frame.unit * spec.mouthScale * config.mouthSize;
    m_painter.paint(context.canvas, mouthAnchor(context.frame, spec), form, ink, size);
}

std::optional<QRectF> MouthPart::reach(const PartContext& context) const
{
    // An empty box says that nothing is drawn; `nullopt` would mean that the part cannot tell.
    if (!context.frame.mouthEnabled)
        return QRectF();
    return face_reach::mouth(context);
}

}
