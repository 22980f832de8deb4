#include "pet/desk/life/desk_pace.h"

#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

using namespace desk_pace;

TEST(DeskPace, PaceForTheMomentsOfThePet)
{
    struct Case {
        bool stopped;
        bool moving;
        bool asleep;
        Pace pace;
        std::int64_t periodUs;
    };
    const Case cases[] = {
        { true, true, false, Pace::stopped, 0 },
        { false, true, true, Pace::ticker, 16667 },
        { false, false, false, Pace::awake, 55556 },
        { false, false, true, Pace::asleep, 200000 },
    };
    for (const Case& c : cases) {
        const Pace pace = paceFor(c.stopped, c.moving, c.asleep);
        EXPECT_EQ(pace, c.pace);
        EXPECT_EQ(periodUs(pace, 60), c.periodUs);
    }
    EXPECT_EQ(periodUs(Pace::ticker, 144), 6944);
    EXPECT_EQ(periodUs(Pace::ticker, 0), 16667) << "a screen that tells no rate";
}

TEST(DeskPace, APetWaitsForItsNextChangeWithinItsPace)
{
    struct Case {
        Pace pace;
        double dueS;
        std::int64_t waitUs;
    };
    const Case cases[] = {
        { Pace::awake, 0.1, 100'000 },
        { Pace::awake, 0.001, 55'556 },
        { Pace::awake, 0.0, 55'556 },
        { Pace::awake, 0.6, 600'000 },
        { Pace::awake, 5.0, 1'000'000 },
        { Pace::asleep, 0.3, 300'000 },
        { Pace::asleep, 1.5, 1'500'000 },
        { Pace::asleep, 12.0, 12'000'000 },
        { Pace::asleep, 0.01, 200'000 },
        { Pace::asleep, 1e9, 30'000'000 },
        { Pace::asleep, std::numeric_limits<double>::infinity(), 30'000'000 },
        { Pace::asleep, std::numeric_limits<double>::quiet_NaN(), 30'000'000 },
        // Moving, it waits for its next pixel, between the display's period and a twentieth.
        { Pace::ticker, 0.5, 50'000 },
        { Pace::ticker, 0.03, 30'000 },
        { Pace::ticker, 0.0, 16'667 },
        { Pace::stopped, 0.1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(waitUs(c.pace, 60, c.dueS), c.waitUs) << static_cast<int>(c.pace) << " " << c.dueS;
}

TEST(DeskPace, DeadlinesKeepThePeriodOnAverage)
{
    // Millisecond waits, rounded up, still give 18 steps a second on a steady clock.
    const std::int64_t period = periodUs(Pace::awake, 60);
    std::int64_t now = 0;
    std::int64_t deadline = period;
    int steps = 0;
    while (now < 10'000'000) {
        now += static_cast<std::int64_t>(waitMs(deadline, now)) * 1000;
        ++steps;
        deadline = nextDeadlineUs(deadline, period, now);
    }
    EXPECT_NEAR(steps, 180, 1);

    // A stall of a second is not made up with a burst of steps.
    EXPECT_EQ(nextDeadlineUs(0, period, 1'000'000), 1'000'000 + period);
    EXPECT_EQ(nextDeadlineUs(0, period, period + 1), period) << "a step less than a period late is caught up";
    EXPECT_EQ(waitMs(1000, 2000), 0);
    EXPECT_EQ(waitMs(2001, 1000), 2);
}

// A still pet sleeps as long as its next change allows; an act from outside the step (a
// tap, a message, the cursor) brings its next step one display frame after it, or a period
// after the last step when that is later, never later than it was due.
TEST(DeskPacer, AnActFromOutsideShowsWithinAFrame)
{
    test::FakeClock clock(1'000'000);
    DeskPacer pacer(clock, [] {});
    for (const Pace pace : { Pace::awake, Pace::asleep }) {
        SCOPED_TRACE(static_cast<int>(pace));
        pacer.setPace(pace);
        const std::int64_t periodUs = desk_pace::periodUs(pace, defaultRefreshHz);
        const std::int64_t frameUs = desk_pace::periodUs(Pace::ticker, defaultRefreshHz);
        // A step ends with nothing due soon.
        const std::int64_t stepUs = clock.monotonicUs();
        pacer.wakeIn(30);
        EXPECT_EQ(pacer.deadlineUs(), stepUs + longestUs(pace, defaultRefreshHz)) << "no longer than the longest wait";
        clock.advance(400);
        pacer.hurry();
        EXPECT_EQ(pacer.deadlineUs(), stepUs + 400'000 + frameUs) << "a frame after the act";
        clock.advance(5);
        pacer.hurry();
        EXPECT_EQ(pacer.deadlineUs(), stepUs + 400'000 + frameUs) << "a second act does not put the step off";
        // Right after a step, acts in a row keep to the pace's cap.
        const std::int64_t nextUs = clock.monotonicUs();
        pacer.wakeIn(30);
        pacer.hurry();
        EXPECT_EQ(pacer.deadlineUs(), nextUs + periodUs);
        pacer.wakeIn(0.001);
        pacer.hurry();
        EXPECT_EQ(pacer.deadlineUs(), nextUs + periodUs) << "a step due sooner stays";
        clock.advance(1000);
    }
    pacer.setPace(Pace::stopped);
    pacer.hurry();
    EXPECT_EQ(pacer.pace(), Pace::stopped);
}

// The pet steps when its own clock reaches the step's deadline, not when the timer standing
// for it runs out first: a clock held still (as a test holds it while it looks at the
// screen) takes no step however long the timer waits, and one that reaches the deadline
// takes it.
TEST(DeskPacer, StepsWhenThePetsClockSaysTheStepIsDue)
{
    test::FakeClock clock(1'000'000);
    int steps = 0;
    DeskPacer pacer(clock, [&] { ++steps; });
    pacer.setPace(Pace::asleep);
    pacer.wakeIn(0.05);
    const std::int64_t dueUs = pacer.deadlineUs();
    test::spinEvents(static_cast<int>((dueUs - clock.monotonicUs()) / 1000) + 150);
    EXPECT_EQ(steps, 0) << "a step before the pet's clock reached it";
    clock.advance((dueUs - clock.monotonicUs()) / 1000 + 1);
    EXPECT_TRUE(test::waitUntil([&] { return steps == 1; })) << "no step once it was due";
    pacer.setPace(Pace::stopped);
}

}
}
