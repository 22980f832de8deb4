#pragma once

#include "pet/rig/procedural/boo_body.h"
#include "pet/rig/procedural/cloud_body.h"
#include "pet/rig/procedural/droplet_tuft.h"
#include "pet/rig/procedural/star_body.h"
#include "pet/style/body_pictures.h"
#include "pet/rig/procedural/valentine_body.h"
#include "pet/rig/standard_rigs.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// The hand-drawn bodies assembled into a layered-eye rig the way a themed style's rig
// lays them out: legs behind the body, the body in place of the plain head, hands after
// the mouth; the droplet's curl right after the head.
namespace pemmo::themedtest {

enum class Body { cloud, star, valentine, boo, droplet };
inline constexpr std::array<Body, 5> bodies { Body::cloud, Body::star, Body::valentine, Body::boo, Body::droplet };

inline std::string_view nameOf(Body body)
{
    switch (body) {
    case Body::cloud:
        return "cloud";
    case Body::star:
        return "star";
    case Body::valentine:
        return "valentine";
    case Body::boo:
        return "boo";
    case Body::droplet:
        return "droplet";
    }
    return "";
}

struct Slots {
    std::shared_ptr<const PartRenderer> feet;
    std::shared_ptr<const PartRenderer> head;
    std::shared_ptr<const PartRenderer> afterHead;
    std::shared_ptr<const PartRenderer> hands;
};

inline Slots slotsOf(Body body)
{
    switch (body) {
    case Body::cloud:
        return { std::make_shared<CloudLegsPart>(puff::cloud), std::make_shared<CloudBodyPart>(puff::cloud), nullptr,
            std::make_shared<CloudHandsPart>(puff::cloud) };
    case Body::star:
        return { std::make_shared<StarLegsPart>(twinkle::star), std::make_shared<StarBodyPart>(twinkle::star), nullptr,
            std::make_shared<StarHandsPart>(twinkle::star) };
    case Body::valentine:
        return { std::make_shared<ValentineLegsPart>(valentine::heart),
            std::make_shared<ValentineArmsPart>(valentine::heart, false), nullptr,
            std::make_shared<ValentineArmsPart>(valentine::heart, true) };
    case Body::boo:
        return { nullptr, std::make_shared<BooBodyPart>(boo::ghost), nullptr, nullptr };
    case Body::droplet:
        return { nullptr, nullptr, std::make_shared<DropletTuftPart>(droplet::curled), nullptr };
    }
    return {};
}

// With `features` false only the body's own parts are drawn.
inline Rig themedRig(Body body, bool features = true)
{
    const Slots chosen = slotsOf(body);
    std::vector<Part> parts;
    for (const Part& part : layeredRig().parts()) {
        if (part.kind == PartKind::head) {
            if (chosen.feet)
                parts.push_back({ PartKind::feet, chosen.feet });
            // The droplet keeps the plain body under its curl: its picture is not ours to paint.
            if (chosen.head || features)
                parts.push_back({ PartKind::head, chosen.head ? chosen.head : part.renderer });
            if (chosen.afterHead)
                parts.push_back({ PartKind::piecesFront, chosen.afterHead });
            continue;
        }
        if (features)
            parts.push_back(part);
    }
    if (chosen.hands)
        parts.push_back({ PartKind::hands, chosen.hands });
    return Rig(std::move(parts));
}

}
