/*
 * Turns an eye style's spec into the ordered list of parts that draws it. Styles that ask for
 * nothing beyond the standard rig get that rig back as it is; for the others the standard list is
 * walked once, its head and eyes are swapped where the spec calls for it, and extra parts are
 * slipped in at three fixed places. Position in the list is depth, since later parts cover earlier
 * ones, so the order of the insertions decides what hides what. Finished rigs are kept by the
 * address of their spec and handed out by reference.
 */
#include "pet/rig/rig_selection.h"

#include "pet/rig/custom_body_part.h"
#include "pet/rig/keyed_eye.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/boo_body.h"
#include "pet/rig/procedural/cloud_body.h"
#include "pet/rig/procedural/droplet_tuft.h"
#include "pet/rig/procedural/ears_part.h"
#include "pet/rig/procedural/hands_part.h"
#include "pet/rig/procedural/legs_part.h"
#include "pet/rig/procedural/star_body.h"
#include "pet/rig/procedural/tail_part.h"
#include "pet/rig/procedural/valentine_body.h"
#include "pet/rig/standard_rigs.h"
#include "pet/rig/texture_parts.h"
#include "pet/style/eye_style_specs.h"

#include <map>
#include <memory>
#include <vector>

namespace pemmo::procedural {

namespace {

using Renderer = std::shared_ptr<const PartRenderer>;

// Limbs read their spec from the frame's context, so one of each serves every style.
struct SharedLimbs {
    Renderer tail = std::make_shared<TailPart>();
    Renderer ears = std::make_shared<EarsPart>();
    Renderer legs = std::make_shared<LegsPart>();
    Renderer arms = std::make_shared<ArmsPart>();
    Renderer hands = std::make_shared<HandsPart>(LimbEnd::hands);
    Renderer feet = std::make_shared<HandsPart>(LimbEnd::feet);
};

// Built on the first call and shared from then on; rigs copy the pointers, not the renderers.
const SharedLimbs& limbs()
{
    static const SharedLimbs shared;
    return shared;
}

// Both conditions matter: keyedEye dereferences `spec.keyed`, so it may be called only where this
// holds.
bool keyedCounts(const EyeStyleSpec& spec)
{
    return spec.eyeKind == EyeKind::keyed && spec.keyed;
}

// Keyed eyes hold their spec by reference: the style table's rows live for the run.
Renderer keyedEye(const EyeStyleSpec& spec, PartKind side)
{
    return std::make_shared<KeyedEyePart>(*spec.keyed, side == PartKind::eyeLeft);
}

// The first match wins: a custom body goes before any texture, and a texture with several theme
// flags takes the earliest one tested. With neither custom body nor texture, the standard rig's
// own head renderer is reused.
Renderer headFor(const EyeStyleSpec& spec, const Renderer& plainHead)
{
    if (spec.custom)
        return std::make_shared<CustomBodyPart>();
    if (!spec.texture)
        return plainHead;
    const TextureSpec& texture = *spec.texture;
    if (texture.star)
        return std::make_shared<StarBodyPart>(texture);
    // The same class is used twice in a valentine rig: with false here in the head's place, with
    // true as the hands over the face.
    if (texture.valentine)
        return std::make_shared<ValentineArmsPart>(texture, false);
    if (texture.boo)
        return std::make_shared<BooBodyPart>(texture);
    if (texture.cloud)
        return std::make_shared<CloudBodyPart>(texture);
    return std::make_shared<TextureHeadPart>(texture);
}

// Keeps the order of `spec.pieces`, so pieces on the same side stay in the order the spec lists
// them. Each piece falls in exactly one of the two lists.
std::vector<TexturePart> piecesOf(const EyeStyleSpec& spec, bool front)
{
    std::vector<TexturePart> chosen;
    for (const TexturePart& piece : spec.pieces) {
        if (piece.front == front)
            chosen.push_back(piece);
    }
    return chosen;
}

// Limbs, feet and back pieces behind the body.
void insertBehind(std::vector<Part>& parts, const EyeStyleSpec& spec)
{
    const SharedLimbs& shared = limbs();
    const TextureSpec* texture = spec.texture;
    // The tail is added at most once: here, beneath everything else this function adds, or after
    // the ears when `behind` is false.
    if (spec.tail && spec.tail->behind)
        parts.push_back({ PartKind::tail, shared.tail });
    if (texture) {
        // An empty list adds no part at all.
        if (std::vector<TexturePart> back = piecesOf(spec, false); !back.empty())
            parts.push_back({ PartKind::pieces, std::make_shared<TexturePartsPart>(*texture, std::move(back)) });
        if (spec.feet)
            parts.push_back({ PartKind::feet, shared.feet });
        if (texture->star)
            parts.push_back({ PartKind::feet, std::make_shared<StarLegsPart>(*texture) });
        if (texture->valentine)
            parts.push_back({ PartKind::feet, std::make_shared<ValentineLegsPart>(*texture) });
        if (texture->cloud)
            parts.push_back({ PartKind::feet, std::make_shared<CloudLegsPart>(*texture) });
    }
    if (spec.ears)
        parts.push_back({ PartKind::ears, shared.ears });
    if (spec.tail && !spec.tail->behind)
        parts.push_back({ PartKind::tail, shared.tail });
    if (spec.legs)
        parts.push_back({ PartKind::legs, shared.legs });
    if (spec.arms)
        parts.push_back({ PartKind::arms, shared.arms });
}

// The droplet's curl, front pieces and vector hands lie on the body, under the face.
void insertOnBody(std::vector<Part>& parts, const EyeStyleSpec& spec)
{
    const TextureSpec* texture = spec.texture;
    if (!texture)
        return;
    if (texture->droplet)
        parts.push_back({ PartKind::piecesFront, std::make_shared<DropletTuftPart>(*texture) });
    if (std::vector<TexturePart> front = piecesOf(spec, true); !front.empty())
        parts.push_back({ PartKind::piecesFront, std::make_shared<TexturePartsPart>(*texture, std::move(front)) });
    if (spec.hands)
        parts.push_back({ PartKind::hands, limbs().hands });
}

// The themed bodies' hands lie over the face.
void insertOverFace(std::vector<Part>& parts, const EyeStyleSpec& spec)
{
    const TextureSpec* texture = spec.texture;
    if (!texture)
        return;
    if (texture->star)
        parts.push_back({ PartKind::hands, std::make_shared<StarHandsPart>(*texture) });
    if (texture->valentine)
        parts.push_back({ PartKind::hands, std::make_shared<ValentineArmsPart>(*texture, true) });
    if (texture->cloud)
        parts.push_back({ PartKind::hands, std::make_shared<CloudHandsPart>(*texture) });
}

}

// Has to cover whatever makes buildSpecialRig differ from the standard rig: a field read there but
// not tested here would have no effect alone, as rigFor would return the standard rig.
bool needsSpecialRig(const EyeStyleSpec& spec)
{
    return spec.texture || keyedCounts(spec) || spec.arms || spec.tail || spec.legs || spec.ears || spec.hands
        || spec.feet || spec.custom;
}

Rig buildSpecialRig(const EyeStyleSpec& spec)
{
    const Rig& base = standardRigFor(spec);
    std::vector<Part> parts;
    // Room for the usual additions: with one theme flag set, at most 7 behind, 3 on the body and 1
    // over the face, 11 in all. More would only make the vector grow.
    parts.reserve(base.parts().size() + 12);
    for (const Part& part : base.parts()) {
        // There is no default, so a kind without a case would be dropped from the rig.
        switch (part.kind) {
        // This part, the head and the mouth are the anchors for the insertions; each group goes in
        // right after its anchor, and not at all if the base rig lacks it.
        case PartKind::weatherBehind:
            parts.push_back(part);
            insertBehind(parts, spec);
            break;
        case PartKind::head:
            parts.push_back({ part.kind, headFor(spec, part.renderer) });
            insertOnBody(parts, spec);
            break;
        case PartKind::eyeLeft:
        case PartKind::eyeRight:
            parts.push_back({ part.kind, keyedCounts(spec) ? keyedEye(spec, part.kind) : part.renderer });
            break;
        case PartKind::mouth:
            parts.push_back(part);
            insertOverFace(parts, spec);
            break;
        case PartKind::brows:
        case PartKind::blush:
        case PartKind::whiskers:
        case PartKind::props:
        case PartKind::weatherFront:
        case PartKind::emote:
        case PartKind::wish:
        case PartKind::flash:
        case PartKind::pieces:
        case PartKind::piecesFront:
        case PartKind::feet:
        case PartKind::hands:
        case PartKind::ears:
        case PartKind::tail:
        case PartKind::legs:
        case PartKind::arms:
            parts.push_back(part);
            break;
        }
    }
    return Rig(std::move(parts));
}

const Rig& rigFor(const EyeStyleSpec& spec)
{
    if (!needsSpecialRig(spec))
        return standardRigFor(spec);
    // Only ever added to: a rig, once built, stays where it is for every later paint.
    // Rigs are built and painted on the UI thread alone, so the cache takes no lock.
    static std::map<const EyeStyleSpec*, std::unique_ptr<const Rig>> built;
    // The key is the spec's address, not its contents: a spec must stay in place and unchanged,
    // since later edits would not reach its built rig. The lookup creates an empty slot on first
    // use, which is then filled; should building throw, the slot stays empty and the next call
    // tries again.
    std::unique_ptr<const Rig>& slot = built[&spec];
    if (!slot)
        slot = std::make_unique<const Rig>(buildSpecialRig(spec));
    return *slot;
}

}
