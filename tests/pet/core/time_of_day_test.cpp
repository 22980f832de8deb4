/*
 * Checks how a minute of the day, a bedtime and a wake time pick one of six parts of the day.
 * Night starts two hours before bed, and deep night runs from bed until dawn. Dawn spans ninety
 * minutes on either side of waking, while noon and 17:00 are fixed borders. All three inputs are
 * minutes since midnight.
 */
#include "pet/core/time_of_day.h"

#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

constexpr int at(int hour, int minute = 0)
{
    return hour * 60 + minute;
}

TEST(TimeOfDay, WithTheDefaultBedAndWakeTimes)
{
    struct Case {
        int minute;
        TimeOfDay24 expected;
    };
    // Each border belongs to the part it opens: 20:59 is still evening and 21:00 is night. For the
    // wrapping rows, 36:00 becomes 12:00, and minus one hour becomes 23:00, which is bedtime
    // itself.
    const Case cases[] = {
        { at(17), TimeOfDay24::evening },
        { at(20, 59), TimeOfDay24::evening },
        { at(21), TimeOfDay24::night },
        { at(22, 59), TimeOfDay24::night },
        { at(23), TimeOfDay24::deepNight },
        { at(0), TimeOfDay24::deepNight },
        { at(4, 59), TimeOfDay24::deepNight },
        { at(5), TimeOfDay24::dawn },
        { at(7, 59), TimeOfDay24::dawn },
        { at(8), TimeOfDay24::morning },
        { at(11, 59), TimeOfDay24::morning },
        { at(12), TimeOfDay24::afternoon },
        { at(16, 59), TimeOfDay24::afternoon },
        { at(18), TimeOfDay24::evening },
        // Minutes outside one day wrap.
        { at(24 + 12), TimeOfDay24::afternoon },
        { -at(1), TimeOfDay24::deepNight },
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeOfDayAt(c.minute, at(23), at(6, 30)), c.expected) << c.minute;
}

TEST(TimeOfDay, BedAndWakeTimesAreHeldToTheirWindows)
{
    struct Case {
        int bed;
        int wake;
        int minute;
        TimeOfDay24 expected;
    };
    // The window for bed crosses midnight, from 21:00 to 03:00, so 04:00 has to count as too late
    // rather than as early in the day. The window for waking runs from 04:30 to 11:00.
    const Case cases[] = {
        // Bed at 20:00 reads as 21:00: night starts at 19:00, deep night at 21:00.
        { at(20), at(6, 30), at(18, 59), TimeOfDay24::evening },
        { at(20), at(6, 30), at(19), TimeOfDay24::night },
        { at(20), at(6, 30), at(20, 59), TimeOfDay24::night },
        { at(20), at(6, 30), at(21), TimeOfDay24::deepNight },
        // Bed at 04:00 reads as 03:00.
        { at(4), at(6, 30), at(2, 59), TimeOfDay24::night },
        { at(4), at(6, 30), at(3), TimeOfDay24::deepNight },
        // Wake at 12:00 reads as 11:00: dawn 09:30 to 12:30, then the afternoon.
        { at(23), at(12), at(9, 29), TimeOfDay24::deepNight },
        { at(23), at(12), at(9, 30), TimeOfDay24::dawn },
        { at(23), at(12), at(12, 29), TimeOfDay24::dawn },
        { at(23), at(12), at(12, 30), TimeOfDay24::afternoon },
        // Wake at 03:00 reads as 04:30: dawn 03:00 to 06:00.
        { at(23), at(3), at(2, 59), TimeOfDay24::deepNight },
        { at(23), at(3), at(3), TimeOfDay24::dawn },
        { at(23), at(3), at(6), TimeOfDay24::morning },
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeOfDayAt(c.minute, c.bed, c.wake), c.expected)
            << "bed " << c.bed << " wake " << c.wake << " at " << c.minute;
}

TEST(TimeOfDay, ExtremeMinutesWrapWithoutOverflow)
{
    // The largest int is 02:07 of some day, the smallest 21:52.
    constexpr int big = std::numeric_limits<int>::max();
    constexpr int small = std::numeric_limits<int>::min();
    // Bed is 21:52 and waking 02:07 here. The minute 02:07 lies after bed and before 03:00, the
    // earliest dawn there can be, so it is deep night. Taking the two hours off the smallest int
    // before wrapping it would overflow.
    EXPECT_EQ(timeOfDayAt(big, small, big), TimeOfDay24::deepNight);
    EXPECT_EQ(timeOfDayAt(small, at(23), at(6, 30)), TimeOfDay24::night);
}

}
}
