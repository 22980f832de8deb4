/*
 * Checks what a desk pet's eyes turn to: the cursor, a look held for a set time, or the ground
 * while its leash is new. Gaze works out the pull of one cursor position; DeskWatch keeps the last
 * cursor sample and the held look and writes the outcome into an EyeDrive. The tests call watch
 * for the cursor and lookHeld for the other two, and read back pose and weight.
 */
#include "pet/desk/life/watch.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/motion/move_plan.h"
#include "pet/desk/motion/roam.h"
#include "pet/face/gaze.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Gaze, TheCursorDrawsTheEyesWithinReach)
{
    const QPointF centre(500, 300);
    struct Case {
        QPointF cursor;
        bool asleep;
        bool held;
        double ageS;
        std::optional<GazePull> want;
    };
    // The reach is 420 and the weight 0.9 * (1 - distance / 420): a cursor 210 away gives
    // direction 0.5 and weight 0.45. At exactly 420 the pull is gone, and half a pixel from the
    // centre there is no direction worth following. An age of 4 seconds still counts.
    const Case cases[] = {
        { { 710, 300 }, false, false, 0, GazePull { .direction = { 0.5, 0 }, .weight = 0.45 } },
        { { 500, 90 }, false, false, 4, GazePull { .direction = { 0, -0.5 }, .weight = 0.45 } },
        { { 920, 300 }, false, false, 0, std::nullopt },
        { { 914, 300 }, false, false, 0, GazePull { .direction = { 414.0 / 420, 0 }, .weight = 0.9 * 6 / 420 } },
        { { 500.5, 300 }, false, false, 0, std::nullopt },
        { { 710, 300 }, true, false, 0, std::nullopt },
        { { 710, 300 }, false, true, 0, std::nullopt },
        { { 710, 300 }, false, false, 4.01, std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<GazePull> pull = Gaze::at(c.cursor, c.asleep, c.held, centre, c.ageS);
        ASSERT_EQ(pull.has_value(), c.want.has_value()) << c.cursor.x() << "," << c.cursor.y();
        if (!pull)
            continue;
        EXPECT_NEAR(pull->direction.x(), c.want->direction.x(), 1e-12);
        EXPECT_NEAR(pull->direction.y(), c.want->direction.y(), 1e-12);
        EXPECT_NEAR(pull->weight, c.want->weight, 1e-12);
    }
    EXPECT_FALSE(Gaze::at(std::nullopt, false, false, centre, 0));
}

TEST(DeskWatch, FollowsTheCursorUntilItIsOldAndAHeldLookWins)
{
    DeskWatch watch;
    EyeDrive drive;
    Roam roam;
    const DeskPoint centre { 500, 300 };
    watch.see({ 710, 300 });
    watch.watch(0.5, drive, false, false, centre);
    EXPECT_DOUBLE_EQ(drive.pose[Channel::gazeX], 0.5);
    EXPECT_DOUBLE_EQ(drive.gazeWeight(), 0.45);

    // A held look overrides the cursor with at least 0.9 until its time is up.
    watch.holdLook(1000, 200, -0.9, 0.2);
    watch.lookHeld(1199, drive, roam, std::nullopt);
    EXPECT_DOUBLE_EQ(drive.pose[Channel::gazeX], -0.9);
    EXPECT_DOUBLE_EQ(drive.gazeWeight(), 0.9);
    // The pose keeps what was written to it, so it is cleared to show that the next call adds no
    // look.
    drive.pose.clear();
    watch.lookHeld(1200, drive, roam, std::nullopt);
    EXPECT_DOUBLE_EQ(drive.pose[Channel::gazeX], 0);

    // The sample ages with the frames and is forgotten past four seconds.
    watch.watch(3.5, drive, false, false, centre);
    // 0.5 + 3.5 makes exactly four seconds, which is still kept; the next 0.1 goes past it.
    EXPECT_TRUE(watch.cursor());
    watch.watch(0.1, drive, false, false, centre);
    EXPECT_FALSE(watch.cursor());
}

TEST(DeskWatch, APetLooksDownWhileItsLeashIsNew)
{
    const std::int64_t since = 1'000'000;
    struct Case {
        std::int64_t afterMs;
        bool down;
        double weight;
    };
    // Warmth 0.3 on the leash's eight-minute smoothstep comes at about 174.4 s.
    const Case cases[] = { { 0, true, 0.6 }, { 120'000, true, 0.25 + 0.35 * (1 - 0.15625 / 0.3) }, { 174'000, true, 0 },
        { 174'500, false, 0 } };
    for (const Case& c : cases) {
        DeskWatch watch;
        EyeDrive drive;
        watch.lookHeld(since + c.afterMs, drive, Roam(), since);
        EXPECT_EQ(drive.pose[Channel::gazeY] == 0.55, c.down) << c.afterMs;
        // A weight of 0 in a case means that it is not compared; at 174'000 the pet still looks
        // down.
        if (c.weight > 0) {
            EXPECT_NEAR(drive.gazeWeight(), c.weight, 1e-9) << c.afterMs;
        }
    }
    // A held look wins over the leash.
    DeskWatch watch;
    EyeDrive drive;
    watch.holdLook(since, 500, 0.9, 0);
    watch.lookHeld(since + 100, drive, Roam(), since);
    EXPECT_DOUBLE_EQ(drive.pose[Channel::gazeX], 0.9);
}

}
}
