#include "pet/rig/standard_rigs.h"

#include "pet/eye_style_spec.h"
#include "pet/rig/bead_eye.h"
#include "pet/rig/face_features.h"
#include "pet/rig/flat_eye.h"
#include "pet/rig/head_part.h"
#include "pet/rig/layered_eye.h"
#include "pet/rig/mouth_part.h"

#include <memory>
#include <vector>

namespace pemmo {

namespace {

// The shared renderers every rig holds.
struct Shared {
    std::shared_ptr<const PartRenderer> head = std::make_shared<HeadPart>();
    std::shared_ptr<const PartRenderer> brows = std::make_shared<BrowsPart>();
    std::shared_ptr<const PartRenderer> blush = std::make_shared<BlushPart>();
    std::shared_ptr<const PartRenderer> whiskers = std::make_shared<WhiskersPart>();
    std::shared_ptr<const PartRenderer> mouth = std::make_shared<MouthPart>();
};

const Shared& shared()
{
    static const Shared parts;
    return parts;
}

// `eyeLeft` and `eyeRight` may be null: that slot is not drawn.
Rig standardRig(std::shared_ptr<const PartRenderer> eyeLeft, std::shared_ptr<const PartRenderer> eyeRight)
{
    const Shared& s = shared();
    std::vector<Part> parts {
        { PartKind::head, s.head },
        { PartKind::brows, s.brows },
        { PartKind::blush, s.blush },
        { PartKind::whiskers, s.whiskers },
    };
    if (eyeLeft)
        parts.push_back({ PartKind::eyeLeft, std::move(eyeLeft) });
    if (eyeRight)
        parts.push_back({ PartKind::eyeRight, std::move(eyeRight) });
    parts.push_back({ PartKind::mouth, s.mouth });
    return Rig(std::move(parts));
}

}

const Rig& beadRig()
{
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
    static const Rig rig
        = standardRig(std::make_shared<LayeredEyePart>(true), std::make_shared<LayeredEyePart>(false));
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
    return layeredRig();
}

}
