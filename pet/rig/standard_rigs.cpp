/*
 * Assembles each standard rig on its first request and keeps it for the rest of the run.
 * standardRig puts the caller's two eye renderers among eleven others taken from a single Shared
 * set, so those eleven are the same objects in every rig, and state kept in one of them would be
 * common to all three. standardRigFor only picks by eye kind, so a flat style does not cause the
 * bead or layered rig to be built.
 */
#include "pet/rig/standard_rigs.h"

#include "pet/rig/bead_eye.h"
#include "pet/rig/face_features.h"
#include "pet/rig/flat_eye.h"
#include "pet/rig/head_part.h"
#include "pet/rig/layered_eye.h"
#include "pet/rig/mouth_part.h"
#include "pet/rig/procedural/emote_part.h"
#include "pet/rig/procedural/flash_part.h"
#include "pet/rig/procedural/props_part.h"
#include "pet/rig/procedural/weather_parts.h"
#include "pet/rig/procedural/wish_part.h"
#include "pet/style/eye_style_specs.h"

#include <memory>

namespace pemmo {

namespace {

// The shared renderers every rig holds.
struct Shared {
    std::shared_ptr<const PartRenderer> weatherBehind = std::make_shared<WeatherBehindPart>();
    std::shared_ptr<const PartRenderer> head = std::make_shared<HeadPart>();
    std::shared_ptr<const PartRenderer> brows = std::make_shared<BrowsPart>();
    std::shared_ptr<const PartRenderer> blush = std::make_shared<BlushPart>();
    std::shared_ptr<const PartRenderer> whiskers = std::make_shared<WhiskersPart>();
    std::shared_ptr<const PartRenderer> mouth = std::make_shared<MouthPart>();
    std::shared_ptr<const PartRenderer> props = std::make_shared<PropsPart>();
    std::shared_ptr<const PartRenderer> weatherFront = std::make_shared<WeatherFrontPart>();
    std::shared_ptr<const PartRenderer> emote = std::make_shared<EmotePart>();
    std::shared_ptr<const PartRenderer> wish = std::make_shared<WishPart>();
    std::shared_ptr<const PartRenderer> flash = std::make_shared<FlashPart>();
};

const Shared& shared()
{
    // A local static is initialised once, on the first call, even if several threads arrive
    // together.
    static const Shared parts;
    return parts;
}

Rig standardRig(std::shared_ptr<const PartRenderer> eyeLeft, std::shared_ptr<const PartRenderer> eyeRight)
{
    const Shared& s = shared();
    // The rows stand in drawing order: moving one changes what covers what. The eyes, for
    // instance, go over the head and under the mouth.
    return Rig({
        { PartKind::weatherBehind, s.weatherBehind },
        { PartKind::head, s.head },
        { PartKind::brows, s.brows },
        { PartKind::blush, s.blush },
        { PartKind::whiskers, s.whiskers },
        { PartKind::eyeLeft, std::move(eyeLeft) },
        { PartKind::eyeRight, std::move(eyeRight) },
        { PartKind::mouth, s.mouth },
        { PartKind::props, s.props },
        { PartKind::weatherFront, s.weatherFront },
        { PartKind::emote, s.emote },
        { PartKind::wish, s.wish },
        { PartKind::flash, s.flash },
    });
}

}

const Rig& beadRig()
{
    // The flag is true for the left eye and false for the right, and must agree with the order of
    // standardRig's arguments.
    static const Rig rig = standardRig(std::make_shared<BeadEyePart>(true), std::make_shared<BeadEyePart>(false));
    return rig;
}

const Rig& flatRig()
{
    static const Rig rig = standardRig(std::make_shared<FlatEyePart>(true), std::make_shared<FlatEyePart>(false));
    return rig;
}

const Rig& layeredRig()
{
    // Both eyes share one iris painter, so that what it keeps serves the two.
    static const Rig rig = [] {
        const auto iris = std::make_shared<IrisPainter>();
        return standardRig(std::make_shared<LayeredEyePart>(true, iris), std::make_shared<LayeredEyePart>(false, iris));
    }();
    return rig;
}

const Rig& standardRigFor(const EyeStyleSpec& spec)
{
    switch (spec.eyeKind) {
    case EyeKind::bead:
        return beadRig();
    case EyeKind::flat:
        return flatRig();
    case EyeKind::layered:
    case EyeKind::keyed:
        return layeredRig();
    }
    // Reached only by a value outside the four enumerators; without a default label, compilers can
    // warn when a new kind is not handled.
    return layeredRig();
}

}
