#include "tests/pet/rig/style_pictures.h"

#include "toolkit/inked_bounds.h"

#include <string>

// Where the props worn on the head rest on every style the user can pick: on the head's
// top, never over the eyes.
namespace pemmo {
namespace {

using look::StylePicturesTest;

// The pixels inked in both pictures, `a` grown by `margin` pixels; a pixel of `b` counts
// from `seen` alpha on.
int overlap(const QImage& a, const QImage& b, int margin, int seen = 129)
{
    int both = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (qAlpha(b.pixel(x, y)) < seen)
                continue;
            bool near = false;
            for (int dy = -margin; dy <= margin && !near; ++dy) {
                for (int dx = -margin; dx <= margin && !near; ++dx) {
                    const int px = x + dx;
                    const int py = y + dy;
                    near = px >= 0 && py >= 0 && px < a.width() && py < a.height() && look::inked(a.pixel(px, py));
                }
            }
            both += near ? 1 : 0;
        }
    }
    return both;
}

// Worn, and while put on or taken off: none comes down through the face, and what hangs
// from the mouth stays under the open eyes.
TEST_F(StylePicturesTest, PropsWornOnTheHeadLeaveTheEyesAlone)
{
    constexpr FaceProp worn[] = { FaceProp::crown, FaceProp::headset, FaceProp::partyHat, FaceProp::santaHat };
    constexpr FaceProp atTheMouth[] = { FaceProp::blower, FaceProp::snotBubble };
    constexpr double partWay[] = { 0.05, 0.3, 0.6, 0.9 };
    for (const EyeStyle style : look::offered()) {
        if (!styleSpec(style).crownProps)
            continue;
        look::loadPictures(style);
        for (const std::string_view pose : desk_snapshot::poseNames) {
            const QImage eyes = look::paint(style, pose, look::eyes());
            for (const FaceProp prop : worn) {
                const QImage props = look::paint(style, pose, look::only({ PartKind::props }), {}, prop);
                EXPECT_EQ(overlap(eyes, props, 1), 0)
                    << styleId(style) << " " << pose << ": " << enumName(prop) << " over the eyes";
            }
        }
        // A gesture of glee lifts the face on the head, tilts it and opens the eyes wider.
        EyeDrive glee;
        look::pose(glee, "rest", FaceProp::headset);
        glee.pose.set(Channel::featureOffsetY, -0.21);
        glee.pose.set(Channel::eyeSquash, 1.14);
        glee.pose.set(Channel::headTilt, 0.07);
        EXPECT_EQ(overlap(look::paint(style, glee, look::eyes()), look::paint(style, glee, look::only({ PartKind::props })), 1), 0)
            << styleId(style) << ": the headset over the eyes of a lifted face";
        // A faded prop counts where it would count worn, faded as much.
        const QImage eyes = look::paint(style, "rest", look::eyes());
        // On a pet this small the room kept is a few pixels: the headset's faintest edge
        // still keeps it.
        const QImage headset = look::paint(style, "rest", look::only({ PartKind::props }), {}, FaceProp::headset);
        EXPECT_EQ(overlap(eyes, headset, 1, 8), 0) << styleId(style) << ": the headset's edge on the eyes";
        for (const FaceProp prop : atTheMouth) {
            const QImage props = look::paint(style, "rest", look::only({ PartKind::props }), {}, prop);
            EXPECT_EQ(overlap(eyes, props, 1), 0) << styleId(style) << ": " << enumName(prop) << " over the eyes";
        }
        for (const FaceProp prop : worn) {
            for (const double amount : partWay) {
                const QImage props = look::paint(style, "rest", look::only({ PartKind::props }), {}, prop, amount);
                EXPECT_EQ(overlap(eyes, props, 1, static_cast<int>(129 * amount)), 0)
                    << styleId(style) << ": " << enumName(prop) << " " << amount << " of the way on, over the eyes";
            }
        }
    }
}

// A crown rests on the head: its base lies on the body, not in the air above it.
TEST_F(StylePicturesTest, ACrownRestsOnTheHeadsTop)
{
    // The base's ink, and a body's antialiased edge.
    constexpr int reach = 3;
    for (const EyeStyle style : look::offered()) {
        if (!styleSpec(style).crownProps)
            continue;
        look::loadPictures(style);
        const QImage body = look::paint(style, "rest", look::body());
        const QImage crown = look::paint(style, "rest", look::only({ PartKind::props }), {}, FaceProp::crown);
        const std::optional<QRect> bounds = inkedBounds(crown);
        ASSERT_TRUE(bounds) << styleId(style);
        const int base = bounds->bottom();
        bool resting = false;
        for (int x = bounds->left(); x <= bounds->right() && !resting; ++x) {
            for (int y = base - reach; y <= base + reach && !resting; ++y)
                resting = y >= 0 && y < body.height() && look::inked(body.pixel(x, y));
        }
        EXPECT_TRUE(resting) << styleId(style) << ": the crown's base at " << base << " floats";
    }
}

// An ink drop wears its crown perched on its point: just under the crown's base shows only
// the round end of the drop's line, not a neck a third as wide as the base.
TEST_F(StylePicturesTest, ACrownLeavesAPointShowing)
{
    constexpr EyeStyle style = EyeStyle::inkdot;
    const look::Framing framing = look::sheetFraming(style, 240);
    const QImage body = look::paint(style, "rest", look::body(), framing);
    const QImage crown = look::paint(style, "rest", look::only({ PartKind::props }), framing, FaceProp::crown);
    const std::optional<QRect> bounds = inkedBounds(crown, 129);
    ASSERT_TRUE(bounds);
    const int under = bounds->bottom() + 1;
    int across = 0;
    for (int x = 0; x < body.width(); ++x)
        across += look::inked(body.pixel(x, under)) ? 1 : 0;
    EXPECT_GT(across, 0) << "the crown floats";
    EXPECT_LE(across, bounds->width() / 4) << "the crown's base cuts the drop " << across << " px wide";
}

}
}
