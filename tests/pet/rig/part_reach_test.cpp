/*
 * Checks that an area paint which skips far-off parts gives the same pixels as one that skips
 * none. The first test does this for each visible style: a whole paint gets a PartReach first,
 * then clipped paints of a moved pose use that same reach and are compared with paints given no
 * reach. The second calls PartReach by hand: reaches are noted, then asked about under several
 * clips, then forgotten. The order matters in both, since only a part whose reach was noted
 * earlier can be left out.
 */
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/part_reach.h"
#include "pet/rig/rig.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "tests/pet/rig/pet_square.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/event_loop.h"
#include "toolkit/canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <optional>

namespace pemmo {
namespace {

using namespace pet_square;

// The channels parts drawn directly read: a paint of an area follows only moves of the others.
ChannelSet drawnChannels(const EyeConfig& config, const EyeDrive& drive)
{
    return lookOf(config, { drive, {} }).drawn;
}

// The build tree's pictures, from an empty picture cache.
using PartReachTest = look::StylePicturesTest;

TEST_F(PartReachTest, AreaPaintsMatchWholePaintsForEveryStyle)
{
    EyeDrive rest;
    rest.reset(0.0);
    rest.time = 0.6;
    for (const EyeStyle style : visibleStyles())
        paint(EyeConfig {}.withStyle(style), { rest, {} }, std::nullopt, nullptr);
    // Pictures load in the background, and the paints above only ask for them. Without the wait,
    // one could arrive between the two paints of a pair and make them differ.
    ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));

    // Areas as the gate asks for them: around an ear, a paw, the tail's side, a strip
    // through the face, and one off the pet.
    const struct {
        const char* name;
        QRect area;
    } areas[] = {
        { "upper left", QRect(static_cast<int>(corner) + 10, static_cast<int>(corner) + 5, 50, 45) },
        { "lower left", QRect(static_cast<int>(corner) + 20, static_cast<int>(corner) + 150, 40, 50) },
        { "right side", QRect(static_cast<int>(corner) + 170, static_cast<int>(corner) + 90, 60, 80) },
        { "middle strip", QRect(static_cast<int>(corner) + 40, static_cast<int>(corner) + 95, 120, 12) },
        { "off the pet", QRect(2, 2, 20, 20) },
    };
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        PartReach reach;
        paint(config, { rest, {} }, std::nullopt, &reach);
        // Only what sprites show moves, as between the gate's whole paints.
        EyeDrive moved;
        moved.reset(0.0);
        // The moment stays that of the whole paint, so the pose channels set below are all that
        // differs between the two drives.
        moved.time = rest.time;
        const ChannelSet drawn = drawnChannels(config, rest);
        for (const auto& [channel, value] : { std::pair { Channel::armLeft, 0.3 }, { Channel::armRight, -0.2 },
                 { Channel::tail, 0.5 }, { Channel::earLeft, 0.25 }, { Channel::legRight, 0.2 } }) {
            if (!drawn.test(static_cast<std::size_t>(channel)))
                moved.pose.set(channel, value);
        }
        for (const auto& [name, area] : areas) {
            reach.setWhole(false);
            const QImage part = paint(config, { moved, {} }, area, &reach);
            reach.setWhole(true);
            // The reference paint gets no reach, so nothing can be left out of it. The pictures
            // must be equal pixel for pixel, with no tolerance.
            EXPECT_EQ(part, paint(config, { moved, {} }, area, nullptr)) << styleId(style) << ", " << name;
        }
    }
}

TEST(PartReach, LeavesOutOnlyKnownPartsFarFromTheClipOfAnAreaPaint)
{
    // Parts are told apart by address alone: these three hold the same value and still count as
    // three parts.
    const int head = 0;
    const int tail = 0;
    const int unseen = 0;
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    PartReach reach;
    {
        QPainter painter(&image);
        Canvas canvas(painter);
        reach.note(&head, canvas, QRect(10, 10, 20, 20));
        reach.note(&tail, canvas, QRect(70, 70, 10, 10));
        // Nothing drawn: never left out.
        reach.note(&unseen, canvas, QRect());
        canvas.end();
    }
    // The head covers pixels 10 to 29, so a clip starting at 31 misses it and must still keep it.
    // The clip from 45 to 54 has 15 free pixels towards the head and 15 towards the tail, enough
    // to leave out both.
    const struct {
        const char* name;
        QRect clip;
        bool whole;
        bool headOut;
        bool tailOut;
    } cases[] = {
        { "whole paint", QRect(0, 0, 5, 5), true, false, false },
        { "over the head", QRect(20, 20, 5, 5), false, false, true },
        { "beside the head, within the slack", QRect(31, 10, 5, 5), false, false, true },
        { "over the tail", QRect(75, 60, 5, 15), false, true, false },
        { "between", QRect(45, 45, 10, 10), false, true, true },
    };
    for (const auto& c : cases) {
        QPainter painter(&image);
        painter.setClipRect(c.clip);
        Canvas canvas(painter);
        reach.setWhole(c.whole);
        EXPECT_EQ(reach.leavesOut(&head, canvas), c.headOut) << c.name;
        EXPECT_EQ(reach.leavesOut(&tail, canvas), c.tailOut) << c.name;
        EXPECT_FALSE(reach.leavesOut(&unseen, canvas)) << c.name;
        canvas.end();
    }
    // Forgotten reaches leave nothing out.
    reach.forget();
    QPainter painter(&image);
    painter.setClipRect(QRect(45, 45, 10, 10));
    Canvas canvas(painter);
    // A whole paint keeps each part anyway, so only an area paint shows that the reach is gone.
    // The clip is the one that left the head out above.
    reach.setWhole(false);
    EXPECT_FALSE(reach.leavesOut(&head, canvas));
    canvas.end();
}

}
}
