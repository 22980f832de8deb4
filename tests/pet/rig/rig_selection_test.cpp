/*
 * Checks how a style's spec becomes a rig and which channels that rig answers to. needsSpecialRig
 * tells whether the shared standard rigs will do, buildSpecialRig makes a rig with parts added or
 * replaced, and rigFor hands out the rig for a spec, keeping the special ones. Most tests read the
 * finished rig as an ordered list of parts, by kind or by renderer type. The later ones paint with
 * the rigs and compare the channel sets that capability derives from them.
 */
#include "pet/rig/rig_selection.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/capability.h"
#include "pet/rig/custom_body_part.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/keyed_eye.h"
#include "pet/rig/keyed_eye_specs.h"
#include "pet/rig/procedural/hands_part.h"
#include "pet/rig/procedural/star_body.h"
#include "pet/style/body_pictures.h"
#include "pet/rig/standard_rigs.h"
#include "pet/rig/texture_parts.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace pemmo {
namespace {

using K = PartKind;

// The order of the parts is kept, because the tests compare which slot comes before which and not
// just which ones exist.
std::vector<PartKind> kindsOf(const Rig& rig)
{
    std::vector<PartKind> kinds;
    for (const Part& part : rig.parts())
        kinds.push_back(part.kind);
    return kinds;
}

// Counts renderers that are a T or derive from it. A part without a renderer counts as none, since
// dynamic_cast of a null pointer gives null.
template <typename T>
int countOf(const Rig& rig)
{
    int n = 0;
    for (const Part& part : rig.parts())
        n += dynamic_cast<const T*>(part.renderer.get()) ? 1 : 0;
    return n;
}

// The specs below point at these objects by address, so they live at namespace scope and outlast
// any rig built from them.
constexpr TextureSpec plainTexture { .asset = "assets/textures/none.png", .width = 100, .height = 100 };
constexpr TexturePart backPiece { .asset = "back.png" };
constexpr TexturePart frontPiece { .asset = "front.png", .front = true, .channel = 33 };
// The front piece sits between two back pieces, so splitting them must pick by the flag and not by
// position.
constexpr TexturePart pieces[] = { backPiece, frontPiece, backPiece };
constexpr TailSpec tailBehind { .behind = true };
constexpr TailSpec tailAfter {};
constexpr EarSpec ears {};
constexpr LegSpec legs {};
constexpr ArmSpec arms {};
constexpr HandSpec hand {};

// The slots every standard rig has, with insertions spliced in after their anchors.
std::vector<PartKind> standardWith(std::vector<PartKind> behind, std::vector<PartKind> onBody = {},
    std::vector<PartKind> overFace = {})
{
    // With no insertions this gives 13 kinds: the weather behind, the head, six for the face and
    // five on top. A slot added to the standard rigs has to be added here too.
    std::vector<PartKind> kinds { K::weatherBehind };
    kinds.insert(kinds.end(), behind.begin(), behind.end());
    kinds.push_back(K::head);
    kinds.insert(kinds.end(), onBody.begin(), onBody.end());
    for (const PartKind kind : { K::brows, K::blush, K::whiskers, K::eyeLeft, K::eyeRight, K::mouth })
        kinds.push_back(kind);
    kinds.insert(kinds.end(), overFace.begin(), overFace.end());
    for (const PartKind kind : { K::props, K::weatherFront, K::emote, K::wish, K::flash })
        kinds.push_back(kind);
    return kinds;
}

TEST(RigSelectionTest, SpecialRigsPutTheirPartsInPlace)
{
    struct Case {
        const char* name;
        EyeStyleSpec spec;
        std::vector<PartKind> kinds;
    };
    // The tail comes first when its spec says behind and after the ears otherwise. The named
    // pictures, such as the star and the cloud, get their extra slots from the texture alone, with
    // no hands, feet or pieces in the spec. The ghost adds no slot, yet still needs a special rig.
    const Case cases[] = {
        { "tail behind the body first", { .tail = &tailBehind }, standardWith({ K::tail }) },
        { "tail after the ears", { .ears = &ears, .tail = &tailAfter }, standardWith({ K::ears, K::tail }) },
        { "every limb", { .legs = &legs, .ears = &ears, .tail = &tailBehind, .arms = &arms },
            standardWith({ K::tail, K::ears, K::legs, K::arms }) },
        { "back and front pieces",
            { .texture = &plainTexture, .pieces = pieces },
            standardWith({ K::pieces }, { K::piecesFront }) },
        { "vector hands and feet",
            { .texture = &plainTexture, .hands = &hand, .feet = &hand },
            standardWith({ K::feet }, { K::hands }) },
        { "hands without a texture are not drawn", { .hands = &hand }, standardWith({}) },
        { "pieces without a texture are not drawn", { .pieces = pieces, .custom = true }, standardWith({}) },
        { "keyed eyes", { .eyeKind = EyeKind::keyed, .keyed = &keyedEyeSpec() }, standardWith({}) },
        { "star", { .texture = &twinkle::star }, standardWith({ K::feet }, {}, { K::hands }) },
        { "cloud", { .texture = &puff::cloud }, standardWith({ K::feet }, {}, { K::hands }) },
        { "valentine", { .texture = &valentine::heart }, standardWith({ K::feet }, {}, { K::hands }) },
        { "boo", { .texture = &boo::ghost }, standardWith({}) },
        { "droplet", { .texture = &droplet::curled }, standardWith({}, { K::piecesFront }) },
    };
    for (const Case& c : cases) {
        // This holds even for rows that end up with the standard slots, such as hands without a
        // texture: having the field set is enough to need a special rig.
        EXPECT_TRUE(procedural::needsSpecialRig(c.spec)) << c.name;
        // The rig is built directly and not through rigFor, so these short-lived specs do not
        // enter the kept rigs.
        EXPECT_EQ(kindsOf(procedural::buildSpecialRig(c.spec)), c.kinds) << c.name;
    }
}

TEST(RigSelectionTest, BodiesAndPiecesTakeTheirRenderers)
{
    const EyeStyleSpec textured { .texture = &plainTexture, .pieces = pieces };
    const Rig rig = procedural::buildSpecialRig(textured);
    EXPECT_EQ(countOf<TextureHeadPart>(rig), 1);
    ASSERT_EQ(countOf<TexturePartsPart>(rig), 2);
    // Slot 1 comes right after the weather behind, which is where the back pieces go. The cast to
    // a reference throws if another renderer is there.
    const auto& back = dynamic_cast<const TexturePartsPart&>(*rig.parts()[1].renderer);
    // Both back pieces remain, in their order, and the front one is gone because it belongs to the
    // other TexturePartsPart.
    EXPECT_EQ(back.pieces(), (std::vector<TexturePart> { backPiece, backPiece }));

    const Rig star = procedural::buildSpecialRig({ .texture = &twinkle::star });
    // The star takes three renderers of its own, for the body, the legs and the hands.
    EXPECT_EQ(countOf<StarBodyPart>(star), 1);
    EXPECT_EQ(countOf<StarLegsPart>(star), 1);
    EXPECT_EQ(countOf<StarHandsPart>(star), 1);

    const Rig feet = procedural::buildSpecialRig({ .texture = &plainTexture, .feet = &hand });
    // Hands and feet share one renderer class, so the slot's kind is not enough: the end it was
    // built with must be feet too.
    const auto& limb = dynamic_cast<const HandsPart&>(*feet.parts()[1].renderer);
    EXPECT_EQ(limb.end(), LimbEnd::feet);
}

TEST(RigSelectionTest, KeyedEyesTakeTheEyeSlotsOnlyForTheKeyedKind)
{
    const EyeStyleSpec keyed { .eyeKind = EyeKind::keyed, .keyed = &keyedEyeSpec() };
    const Rig rig = procedural::buildSpecialRig(keyed);
    // The sizes must match before the loop, which reads both rigs by the same index.
    ASSERT_EQ(rig.parts().size(), layeredRig().parts().size());
    for (std::size_t i = 0; i < rig.parts().size(); ++i) {
        const Part& part = rig.parts()[i];
        if (part.kind == K::eyeLeft || part.kind == K::eyeRight) {
            const auto* eye = dynamic_cast<const KeyedEyePart*>(part.renderer.get());
            ASSERT_NE(eye, nullptr);
            // Both eyes use the same class, so the side has to be checked to catch a swapped pair.
            EXPECT_EQ(eye->left(), part.kind == K::eyeLeft);
        } else {
            // Outside the eye slots the parts must equal those of the layered rig, so keyed eyes
            // change nothing else.
            EXPECT_EQ(part, layeredRig().parts()[i]) << i;
        }
    }
    // A keyed spec on another eye kind is not used.
    const EyeStyleSpec bead { .eyeKind = EyeKind::bead, .keyed = &keyedEyeSpec() };
    EXPECT_FALSE(procedural::needsSpecialRig(bead));
    // The tail makes this spec need a special rig, so the stray keyed data gets as far as the
    // builder and must be ignored there as well.
    const EyeStyleSpec tailed { .eyeKind = EyeKind::bead, .keyed = &keyedEyeSpec(), .tail = &tailAfter };
    EXPECT_EQ(countOf<KeyedEyePart>(procedural::buildSpecialRig(tailed)), 0);
}

TEST(RigSelectionTest, TheCustomShapeTakesTheHeadSlotOverATexture)
{
    // With both a texture and the custom flag set, the custom shape wins and the texture's head is
    // left out altogether.
    const Rig rig = procedural::buildSpecialRig({ .texture = &plainTexture, .custom = true });
    EXPECT_EQ(countOf<CustomBodyPart>(rig), 1);
    EXPECT_EQ(countOf<TextureHeadPart>(rig), 0);
    EXPECT_EQ(countOf<CustomBodyPart>(procedural::rigFor(styleSpec(EyeStyle::custom))), 1);
}

TEST(RigSelectionTest, PlainStylesShareTheStandardRigs)
{
    // Addresses are compared, not contents: a plain style must get the shared rig itself and not
    // an equal copy.
    EXPECT_EQ(&procedural::rigFor(styleSpec(EyeStyle::googly)), &layeredRig());
    EXPECT_EQ(&procedural::rigFor(styleSpec(EyeStyle::pip)), &beadRig());
    EXPECT_EQ(&procedural::rigFor(styleSpec(EyeStyle::lantern)), &flatRig());
    // The eye kind picks the base even of a special rig.
    const Rig flatTailed = procedural::buildSpecialRig(styleSpec(EyeStyle::slink));
    // Counting from the end skips the parts added in front of the head. The last eight slots start
    // with the left eye, which is index 13 - 8 = 5 in the flat rig, and both must hold the same
    // renderer object.
    EXPECT_EQ(flatTailed.parts()[flatTailed.parts().size() - 8].renderer, flatRig().parts()[5].renderer);
}

TEST(RigSelectionTest, SpecialRigsAreBuiltOnce)
{
    int special = 0;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const EyeStyleSpec& spec = styleSpec(static_cast<EyeStyle>(i));
        if (!procedural::needsSpecialRig(spec))
            continue;
        ++special;
        const Rig& first = procedural::rigFor(spec);
        // A second call must return the same object, so callers can hold on to the reference
        // without a new rig being built for each request.
        EXPECT_EQ(&procedural::rigFor(spec), &first) << i;
        EXPECT_NE(&first, &standardRigFor(spec)) << i;
    }
    // Without this the test would pass with nothing checked if no style needed a special rig.
    EXPECT_GT(special, 0);
}

TEST(RigSelectionTest, EveryStylePaintsThroughItsRig)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeConfig config = EyeConfig {}.withStyle(style);
        EyeDrive drive;
        drive.reset(0.0);
        // Moving an arm, a leg and the tail takes the painting away from the rest pose for rigs
        // that have those limbs.
        drive.pose.set(Channel::armLeft, 0.6);
        drive.pose.set(Channel::legRight, 0.4);
        drive.pose.set(Channel::tail, 0.5);
        const EyeSceneParams params { .config = config, .drive = drive };
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        // The image starts fully clear, so any alpha found later was painted by the rig.
        image.fill(0u);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            procedural::rigFor(styleSpec(style)).paint(canvas, QSizeF(120, 120), params);
            // A count of 1 means every save made while painting was matched by a restore. A save
            // left open would carry its transform into whatever is drawn next.
            EXPECT_EQ(canvas.saveCount(), 1) << styleId(style);
        }
        painter.end();
        int inked = 0;
        // Every fourth pixel in both directions is enough to notice a body: 30 x 30 samples
        // instead of 14400.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(inked, 0) << styleId(style);
    }
}

TEST(CapabilityTest, EveryRigShowsTheBodyChannels)
{
    // A rig with no parts still answers to the body channels, so they do not depend on any
    // renderer.
    EXPECT_EQ(capability::rigChannels(Rig()), capability::bodyChannels());
    EXPECT_EQ(capability::bodyChannels().count(), 8u);
    for (int i = 0; i < eyeStyleCount; ++i) {
        const ChannelSet& set = capability::styleChannels(static_cast<EyeStyle>(i));
        // The mask keeps only the body channels, so a style may show more but must not lack one of
        // them.
        EXPECT_EQ(set & capability::bodyChannels(), capability::bodyChannels()) << i;
    }
}

TEST(CapabilityTest, StylesShowWhatTheirRigsRead)
{
    struct Case {
        EyeStyle style;
        Channel channel;
        bool shown;
    };
    // The rows pair styles that differ in one respect. Googly shows the iris scale, while pip and
    // lantern do not; lantern shows the eye hood, while pip does not. The last four rows check the
    // channels of the slots drawn over the face.
    const Case cases[] = {
        { EyeStyle::googly, Channel::armRight, false },
        { EyeStyle::googly, Channel::irisScale, true },
        { EyeStyle::googly, Channel::eyeCloseLeft, true },
        { EyeStyle::googly, Channel::tail, false },
        { EyeStyle::sprout, Channel::armRight, true },
        { EyeStyle::sprout, Channel::shoulder, true },
        { EyeStyle::sprout, Channel::legLeft, false },
        { EyeStyle::frogling, Channel::legLeft, true },
        { EyeStyle::slink, Channel::tail, true },
        { EyeStyle::slink, Channel::earRight, true },
        { EyeStyle::pip, Channel::irisScale, false },
        { EyeStyle::pip, Channel::eyeHood, false },
        { EyeStyle::lantern, Channel::eyeHood, true },
        { EyeStyle::lantern, Channel::irisScale, false },
        { EyeStyle::tangerine, Channel::emote, true },
        { EyeStyle::tangerine, Channel::props, true },
        { EyeStyle::tangerine, Channel::wish, true },
        { EyeStyle::tangerine, Channel::flash, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capability::styleChannels(c.style).test(indexOf(c.channel)), c.shown)
            << styleId(c.style) << " " << indexOf(c.channel);
    }
}

TEST(CapabilityTest, FeetMoveWithTheLegsAndHandsWithTheArms)
{
    // Feet and hands use the same renderer class, so the channels must follow the end it was built
    // for and not the class.
    const ChannelSet feet
        = capability::rigChannels(procedural::buildSpecialRig({ .texture = &plainTexture, .feet = &hand }));
    EXPECT_TRUE(feet.test(indexOf(Channel::legLeft)));
    EXPECT_FALSE(feet.test(indexOf(Channel::armLeft)));
    const ChannelSet hands
        = capability::rigChannels(procedural::buildSpecialRig({ .texture = &plainTexture, .hands = &hand }));
    EXPECT_TRUE(hands.test(indexOf(Channel::armLeft)));
    EXPECT_FALSE(hands.test(indexOf(Channel::legLeft)));
    // This rig has no slots for arms or a tail, so both channels must come from a renderer in one
    // of the standard slots.
    const ChannelSet boo = capability::rigChannels(procedural::buildSpecialRig({ .texture = &boo::ghost }));
    EXPECT_TRUE(boo.test(indexOf(Channel::armLeft)));
    EXPECT_TRUE(boo.test(indexOf(Channel::tail)));
}

TEST(CapabilityTest, AStyleKeepsOneSet)
{
    const ChannelSet& first = capability::styleChannels(EyeStyle::slink);
    // The set is returned by reference and must stay the same object between calls, while its
    // contents must match those worked out afresh from the style's rig.
    EXPECT_EQ(&capability::styleChannels(EyeStyle::slink), &first);
    EXPECT_EQ(first, capability::rigChannels(procedural::rigFor(styleSpec(EyeStyle::slink))));
}

}
}
