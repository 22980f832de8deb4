/*
 * Chooses which figure a simple eye turns into and how strongly, and which ink goes with a figure.
 * The stronger of two motif channels supplies both shape and amount, and a circle forces the
 * amount to 0 whatever the channel says.
 */
#include "pet/rig/eye_motif.h"

#include "pet/core/pose.h"
#include "pet/rig/pose_figures.h"
#include "toolkit/numbers.h"

namespace pemmo {

EyeMotifLook eyeMotifLook(const Pose& pose)
{
    const PoseFigures figures(pose);
    const double e = finiteOr(pose[Channel::eyeMotif], 0.0);
    const double i = finiteOr(pose[Channel::irisMotif], 0.0);
    EyeMotifLook look;
    // A tie goes to the eye motif. Eye 0.3 against iris 0.8 takes the iris figure at 0.8.
    if (e >= i) {
        switch (figures.eyeFigure()) {
        case EyeSwap::heart:
            look.shape = IrisShape::heart;
            break;
        case EyeSwap::star:
            look.shape = IrisShape::star;
            break;
        case EyeSwap::none:
            look.shape = IrisShape::circle;
            break;
        }
        look.amount = e;
    } else {
        look.shape = figures.irisFigure();
        look.amount = i;
    }
    look.amount = look.shape == IrisShape::circle ? 0.0 : clampTo(look.amount, 0.0, 1.0);
    return look;
}

std::optional<Argb> motifInk(IrisShape shape)
{
    switch (shape) {
    case IrisShape::heart:
        return heartInk;
    case IrisShape::star:
        return starInk;
    case IrisShape::circle:
    case IrisShape::flower:
    case IrisShape::slit:
        return std::nullopt;
    }
    return std::nullopt;
}

}
