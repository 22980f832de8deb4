/*
 * Checks how a text of weekly time slots is parsed and how it decides whether sound may play at a
 * given moment. A slot is a sum of day bits, from 1 for Monday to 64 for Sunday, then a start and
 * an end in minutes since midnight. The last test changes the time zone of the whole process, so
 * it has to restore it for the tests that follow.
 */
#include "pet/sound/sound_times.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// 2024-03-04 is a Monday.
QDateTime localAt(int dayOfMarch, int hour, int minute)
{
    return QDateTime(QDate(2024, 3, dayOfMarch), QTime(hour, minute));
}

TEST(SoundTimes, ParsesWholeSlotsAndSkipsTheRest)
{
    struct Case {
        const char* text;
        std::vector<SoundSlot> expected;
    };
    // Day bits above 64 are dropped, so 255 becomes 127, while 128 leaves no day and loses the
    // slot. An end of 9999 is cut to 1440, but a number with far too many digits makes its part
    // invalid.
    const Case cases[] = {
        { "", {} },
        { "127:0-0", { { 127, 0, 0 } } },
        { " 96:540-1260 ; nonsense", { { 96, 540, 1260 } } },
        { "31:1320-420;96:0-1440", { { 31, 1320, 420 }, { 96, 0, 1440 } } },
        { "0:0-100", {} },
        { "128:0-100", {} },
        { "255:0-9999", { { 127, 0, 1440 } } },
        { "1:0-100x", {} },
        { "1:0-", {} },
        { "-1:0-100", {} },
        { "1 :0-100", {} },
        { "99999999999999999999:0-100;2:60-120", { { 2, 60, 120 } } },
        { "1:0-99999999999999999999", {} },
        { ";;1:5-10;", { { 1, 5, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SoundTimes::parse(c.text), c.expected);
    }
}

TEST(SoundTimes, AllowsTheHoursOfEachSlot)
{
    struct Case {
        const char* text;
        QDateTime at;
        bool expected;
    };
    // A slot of 1320-420 runs past midnight, and the hours after midnight belong to the day on
    // which it began. The end minute is excluded: 07:00 is minute 420 and is refused.
    const Case cases[] = {
        { "", localAt(4, 3, 0), true },
        { "127:0-0", localAt(6, 13, 37), true },
        // Monday to Friday, 22:00 to 07:00.
        { "31:1320-420", localAt(9, 3, 0), true },   // Saturday 03:00: Friday's night
        { "31:1320-420", localAt(9, 23, 0), false }, // Saturday 23:00
        { "31:1320-420", localAt(4, 3, 0), false },  // Monday 03:00: Sunday had no night
        { "31:1320-420", localAt(4, 22, 0), true },
        { "31:1320-420", localAt(4, 7, 0), false },
        // Only invalid parts: no restriction.
        { "0:0-100", localAt(5, 12, 0), true },
        { "garbage", localAt(5, 12, 0), true },
        // Weekends from 09:00 to 21:00, with spaces round the slot and a part that is no slot.
        { "  96:540-1260  ;x", localAt(9, 9, 0), true },
        { "  96:540-1260  ;x", localAt(10, 20, 59), true },
        { "  96:540-1260  ;x", localAt(10, 21, 0), false },
        { "  96:540-1260  ;x", localAt(9, 8, 59), false },
        { "  96:540-1260  ;x", localAt(8, 12, 0), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SoundTimes::allowed(c.text, c.at), c.expected);
    }
}

TEST(SoundTimes, ReadsTheWeekdayAndMinuteInLocalTime)
{
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    // Friday 2024-03-08 20:00 UTC is Saturday 05:00 in Tokyo.
    const QDateTime utc(QDate(2024, 3, 8), QTime(20, 0), QTimeZone::utc());
    EXPECT_TRUE(SoundTimes::allowed("32:300-360", utc));
    // Friday 20:00 is minute 1200, so this slot would match if the UTC fields were read
    // unconverted.
    EXPECT_FALSE(SoundTimes::allowed("16:1200-1260", utc));
    if (savedTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

}
}
