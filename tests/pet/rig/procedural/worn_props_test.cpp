/*
 * Checks where the things a pet wears go and which of them are shown. Indices and anchors come
 * first, then the spot on the ground beside the body, then wornProps, which turns a wardrobe into
 * a list of props with amounts and spots. The remaining tests cover the mouth mount and the
 * placing helpers in props, which work from a frame and an amount that runs from 0, not worn, to
 * 1, in place. Expected positions are worked out by hand, with y growing downwards.
 */
#include "pet/core/mouth_shape.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/procedural/worn_props.h"
#include "pet/style/body_pictures.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/procedural/part_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

TEST(PropAnchorTest, KeepsakesStandOnTheGroundAndHatsOnTheCrown)
{
    // The equality works both ways: a prop with a keepsake drawing must stand on the ground, and
    // one without must not. A new prop therefore has to get its drawing and its anchor together.
    for (int i = 0; i < facePropCount; ++i) {
        const FaceProp prop = static_cast<FaceProp>(i);
        EXPECT_EQ(propAnchor(prop) == PropAnchor::ground, hasKeepsakeDrawing(prop)) << i;
    }
    for (const FaceProp prop : { FaceProp::crown, FaceProp::partyHat, FaceProp::santaHat, FaceProp::headset })
        EXPECT_EQ(propAnchor(prop), PropAnchor::crown) << static_cast<int>(prop);
    // Index 18 is still a prop while 19 and -1 give nullopt, so a stored number is checked before
    // it is used as a FaceProp.
    EXPECT_EQ(facePropAt(18), FaceProp::santaHat);
    EXPECT_EQ(facePropAt(19), std::nullopt);
    EXPECT_EQ(facePropAt(-1), std::nullopt);
}

TEST(GroundSpotTest, StandsByTheBodyCornerAndFitsTheView)
{
    const FaceFrame frame = parttest::plainFrame();
    // A default spec has no texture, so the body rectangle comes from the circle and not from a
    // fitted picture.
    const EyeStyleSpec spec;
    // The square around the body circle: centre (120, 132.4), half-side 1.32 x 45.
    const QRectF body = propBodyRect(frame, spec);
    EXPECT_DOUBLE_EQ(body.center().y(), 132.4);
    EXPECT_DOUBLE_EQ(body.width(), 2 * 59.4);
    struct Case {
        QSizeF view;
        bool visible;
    };
    // Spot at (179.4 - 9.5, 191.8 - 3) of size 10: it needs x + 11 and y + 4.
    const Case cases[] = {
        { { 240, 240 }, true },
        { { 180.9, 192.8 }, true },
        { { 180.8, 240 }, false },
        { { 240, 192.7 }, false },
    };
    for (const Case& c : cases) {
        // The view decides only whether the spot is visible. Its position and size stay the same
        // in the rows that do not fit.
        const GroundSpot spot = firstGroundSpot(body, frame.unit, c.view);
        EXPECT_NEAR(spot.position.x(), 169.9, 1e-9);
        EXPECT_NEAR(spot.position.y(), 188.8, 1e-9);
        EXPECT_DOUBLE_EQ(spot.size, 10);
        EXPECT_EQ(spot.visible, c.visible) << c.view.width() << " x " << c.view.height();
    }
}

TEST(GroundSpotTest, TexturedStylesMeasureFromTheirFittedPicture)
{
    const FaceFrame frame = parttest::plainFrame();
    EyeStyleSpec spec;
    // The texture alone switches the measure, and the result must equal the frame's own fit of
    // that picture, so props stand by the body as it is drawn.
    spec.texture = &chick::whole;
    EXPECT_EQ(propBodyRect(frame, spec), frame.fit(chick::whole));
}

TEST(WornPropsTest, GroundPropsStepLeftAndSkipTheFloatingSurface)
{
    // The wardrobe's order matters here: the crown is put between ground props to show that it
    // does not use up a place in their row.
    const GroundSpot first { { 100, 80 }, 10, true };
    Wardrobe wardrobe;
    wardrobe.add(static_cast<int>(FaceProp::toy), 1);
    wardrobe.add(static_cast<int>(FaceProp::crown), 0.5);
    wardrobe.add(static_cast<int>(FaceProp::heart), 1);
    wardrobe.add(static_cast<int>(FaceProp::pebble), 1);

    const WornProps widget = wornProps(wardrobe, first, EyeSurface::widget, true);
    ASSERT_EQ(widget.count, 4);
    EXPECT_EQ(widget.props[0], (WornProp { FaceProp::toy, 1, first }));
    EXPECT_EQ(widget.props[1], (WornProp { FaceProp::crown, 0.5, first }));
    // Each ground prop after the first steps 13.5 to the left: the heart is at 100 - 13.5 and the
    // pebble at 100 - 27. The crown in between keeps the first spot and adds no step.
    EXPECT_DOUBLE_EQ(widget.props[2].spot.position.x(), 86.5);
    EXPECT_DOUBLE_EQ(widget.props[3].spot.position.x(), 73);
    EXPECT_DOUBLE_EQ(widget.props[3].spot.position.y(), 80);

    // The floating surface drops the three ground props and keeps the crown, so the list closes up
    // and the crown moves to index 0.
    const WornProps floating = wornProps(wardrobe, first, EyeSurface::floating, true);
    ASSERT_EQ(floating.count, 1);
    EXPECT_EQ(floating.props[0].prop, FaceProp::crown);
}

TEST(WornPropsTest, CrownPropsHideOnStylesWithoutThemAndStrayEntriesAreDropped)
{
    const GroundSpot first { { 100, 80 }, 10, true };
    Wardrobe wardrobe;
    wardrobe.add(static_cast<int>(FaceProp::partyHat), 1);
    wardrobe.add(static_cast<int>(FaceProp::headset), 1);
    // 99 is not the index of a prop, so the entry must be dropped and not turned into a FaceProp.
    wardrobe.add(99, 1);
    // The bow stays although crown props are switched off, and its amount of 7 is held at 1.
    wardrobe.add(static_cast<int>(FaceProp::bow), 7);
    const WornProps worn = wornProps(wardrobe, first, EyeSurface::widget, false);
    ASSERT_EQ(worn.count, 1);
    EXPECT_EQ(worn.props[0].prop, FaceProp::bow);
    EXPECT_EQ(worn.props[0].amount, 1.0);

    Wardrobe odd;
    // Ordered comparisons with NaN are false, so a plain clamp may let it through. It must come
    // out as 0.
    odd.add(static_cast<int>(FaceProp::crown), std::nan(""));
    EXPECT_EQ(wornProps(odd, first, EyeSurface::widget, true).props[0].amount, 0.0);
}

TEST(MouthMountTest, BlowsOnlyWhileTheMouthShowsTheBlowMouth)
{
    const FaceFrame frame = parttest::plainFrame();
    EyeStyleSpec spec;
    spec.mouthScale = 1.5;
    EyeConfig config;
    config.mouthSize = 0.8;
    Pose pose;
    pose.show(Channel::mouthShape, static_cast<int>(MouthShape::blow), 0.6);
    const MouthMount blowing = mouthMount(frame, spec, config, pose);
    EXPECT_EQ(blowing.anchor, QPointF(120, 151));
    // 24 is 20 x 1.5 x 0.8, so losing either the style's scale or the user's size would show.
    EXPECT_DOUBLE_EQ(blowing.size, 24);
    EXPECT_DOUBLE_EQ(blowing.blow, 0.6);
    // The next shape is shown at the same 0.6, so a blow of 0 proves that the shape is checked and
    // not just its amount.
    pose.show(Channel::mouthShape, static_cast<int>(MouthShape::blow) + 1, 0.6);
    EXPECT_EQ(mouthMount(frame, spec, config, pose).blow, 0.0);
}

TEST(PropPlacementTest, HeadPropsComeDownIntoPlaceAsTheyAreWorn)
{
    const PropFrame f { .head = { 100, 100 }, .unit = 10, .spacing = 12, .top = { .crown = { 105, 92.2 } } };
    struct Case {
        double m;
        QPointF crown;
        QPointF hat;
        double turn;
        QPointF shades;
        QPointF bow;
    };
    // At 0 the crown starts 15 above its place and the shades 24 above, while the bow starts 12
    // below and comes up. They move evenly, so at 0.5 the crown is 7.5 above. The hat rests 1.3
    // above the crown's base but is 2.3 above it at 0.5, because it rises a little extra on the
    // way.
    const Case cases[] = {
        { 1, { 105, 92.2 }, { 105, 90.9 }, 0.0595, { 100, 100 }, { 100, 125.11 } },
        { 0, { 105, 77.2 }, { 105, 75.9 }, 0.17, { 100, 76 }, { 100, 137.11 } },
        { 0.5, { 105, 84.7 }, { 105, 82.4 }, 0.11475, { 100, 88 }, { 100, 131.11 } },
    };
    for (const Case& c : cases) {
        const QPointF crown = props::crownBase(f, c.m);
        const QPointF hat = props::hatBase(f, c.m);
        EXPECT_NEAR(crown.x(), c.crown.x(), 1e-9);
        EXPECT_NEAR(crown.y(), c.crown.y(), 1e-9) << c.m;
        EXPECT_NEAR(hat.x(), c.hat.x(), 1e-9);
        EXPECT_NEAR(hat.y(), c.hat.y(), 1e-9) << c.m;
        EXPECT_NEAR(props::hatTurn(c.m), c.turn, 1e-12);
        EXPECT_NEAR(props::shadesCentre(f, c.m).y(), c.shades.y(), 1e-9);
        EXPECT_NEAR(props::bowKnot(f, c.m).y(), c.bow.y(), 1e-9);
    }
}

TEST(PropPlacementTest, SnotBubblesSitBesideTheMouth)
{
    const PropFrame f { .unit = 10, .mouth = { .anchor = { 50, 60 }, .size = 8 } };
    const QPointF centre = props::snotCentre(f, 5);
    // The centre is (58.3, 55.9), to the right of the mouth's anchor and a little above it.
    EXPECT_DOUBLE_EQ(centre.x(), 50 + 4.4 + 3.9);
    EXPECT_DOUBLE_EQ(centre.y(), 60 - 2 - 2.1);
}

TEST(PropPlacementTest, BlowerUnrollsWithTheBlow)
{
    struct Case {
        double m;
        double blow;
        double length;
        double curl;
    };
    // Unit 10: full length 23.
    const Case cases[] = {
        { 1, 0, 4.6, 5.104 },
        { 1, 1, 23, 0 },
        { 0.5, 1, 11.5, 3.19 },
        { 0, 1, 0, 6.38 },
    };
    for (const Case& c : cases) {
        const props::Blower b = props::blower(10, c.m, c.blow);
        EXPECT_NEAR(b.length, c.length, 1e-9) << c.m << " " << c.blow;
        EXPECT_NEAR(b.curlRadius, c.curl, 1e-9) << c.m << " " << c.blow;
    }
    // With a unit of 0 there is no full length to take a share of. The result must be a real 0,
    // since NaN would fail this check as well.
    EXPECT_EQ(props::blower(0, 1, 1).unrolled, 0.0);
}

}
}
