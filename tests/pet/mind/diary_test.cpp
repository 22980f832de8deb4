/*
 * Checks how the pet's past becomes short diary lines. A DiaryLog holds timed entries as text and
 * survives being encoded and decoded; diaryOf() combines it with the counts and notes in PetMemory
 * into one list of lines per local day, and menuItems() joins those under day labels. The day
 * tests run on a fixture with a fixed time zone and a fixed present, because days are cut at local
 * midnight.
 */
#include "pet/core/moment.h"
#include "pet/mind/diary.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/local_day.h"

#include "tests/support/mind_fixtures.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::dayMs;
using test::hourMs;
using test::setCount;

TEST(DiaryLog, DecodesItemByItem)
{
    // One bad item must not cost the rest. Dropped here are an entry without a time, one without
    // text, one whose time is not a number and one with an unknown find; encoding again writes
    // only the two that were kept.
    const DiaryLog log = DiaryLog::decode("find:acorn|5,friend:pixel,|7,gift:shell|x,hunt:bogus|3,milestone:7|9");
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0], (DiaryEntry { "find:acorn", 5 }));
    EXPECT_EQ(log.entries()[1], (DiaryEntry { "milestone:7", 9 }));
    EXPECT_EQ(log.encode(), "find:acorn|5,milestone:7|9");
    EXPECT_TRUE(DiaryLog::decode("").entries().empty());
    EXPECT_TRUE(DiaryLog::decode(std::nullopt).entries().empty());
    EXPECT_EQ(DiaryLog {}.encode(), "");
}

TEST(DiaryLog, KeepsTheNewest150AndOnlySafeEntries)
{
    DiaryLog log;
    // Times run from 0 to 150, so the 151st entry pushes out the one at 0 and the front becomes 1.
    for (int i = 0; i < 151; ++i)
        ASSERT_TRUE(log.add(diary::findEntry("acorn"), i));
    ASSERT_EQ(log.entries().size(), 150u);
    EXPECT_EQ(log.entries().front().ms, 1);
    EXPECT_EQ(DiaryLog::decode(log.encode()), log);

    const DiaryLog before = log;
    // Commas and bars separate items in the encoded text, so an entry containing either would be
    // split up when read back. The log is full at this point: a refused entry must not push out an
    // old one either.
    for (const std::string_view bad : { "find:acorn,friend:x", "gift:acorn|99", "hunt:rubberDuck", "find:a:b", "", "friend" })
        EXPECT_FALSE(log.add(bad, 1)) << bad;
    EXPECT_EQ(log, before);
}

class Diary : public testing::Test {
protected:
    // Must be declared before m_today. Members are initialised in order of declaration, and
    // localDayOf() has to run with the New York zone already in place.
    const test::TimeZoneGuard m_zone { "America/New_York" };
    // 14 November 2023, 07:00 in New York.
    const std::int64_t m_now = test::baseMs;
    const std::int64_t m_today = localDayOf(test::baseMs);
};

TEST_F(Diary, LogLinesFollowTheLog)
{
    DiaryLog log;
    log.add(diary::findEntry("iceCube"), m_now - hourMs);
    log.add(diary::giftEntry("cherries"), m_now - hourMs);
    log.add(diary::huntEntry("letter"), m_now - hourMs);
    log.add(diary::friendEntry("pixel"), m_now - hourMs);
    log.add(diary::friendEntry("pixel"), m_now - hourMs);
    log.add(diary::rivalEntry("nobody"), m_now - hourMs);
    log.add(diary::rivalEntry("nobody"), m_now - hourMs);
    log.add(diary::milestoneEntry(7), m_now - hourMs);
    log.add("mood:cheery", m_now - hourMs);
    log.add("milestone:soon", m_now - hourMs);
    const auto days = diary::diaryOf(PetMemory {}, log, m_today);
    ASSERT_EQ(days.size(), 1u);
    // Two visits by Pixel become one line with a count, while the squabble line is simply said
    // once. The mood entry and the milestone without a number leave no line.
    const std::vector<std::string> lines {
        "found an ice cube 🧊",
        "was given some cherries 🍒 by a friend",
        "dug up a letter 💌 in a friend's patch",
        "Pixel came round twice",
        "nobody came round, and they squabbled",
        "a week together 🎖️",
    };
    EXPECT_EQ(days[0].lines, lines);
}

TEST_F(Diary, CountAndNoteLines)
{
    struct Case {
        std::vector<std::pair<Moment, std::int64_t>> counts;
        std::vector<std::string> lines;
    };
    // Amounts are put into words by steps: up to 5 cuddles are counted, 6 are "lots". Some moments
    // hide others: a granted wish keeps the ignored asks out of the diary, and throws and tosses
    // on the same day share one line.
    const Case cases[] = {
        { { { Moment::stroke, 1 } }, { "a cuddle" } },
        { { { Moment::stroke, 5 } }, { "5 cuddles" } },
        { { { Moment::stroke, 6 } }, { "lots of cuddles" } },
        { { { Moment::fetchGame, 2 }, { Moment::bubbleGame, 1 }, { Moment::hideGame, 3 } },
            { "2 games of fetch", "popped bubbles", "played hide and seek" } },
        { { { Moment::played, 1 } }, { "a game of peekaboo" } },
        { { { Moment::thrown, 3 } }, { "thrown about rather a lot" } },
        { { { Moment::thrown, 2 }, { Moment::tossed, 1 } }, { "tossed about" } },
        { { { Moment::wishGranted, 1 }, { Moment::askIgnored, 2 } }, { "got what it asked for" } },
        { { { Moment::askIgnored, 2 }, { Moment::returned, 1 }, { Moment::shooed, 1 }, { Moment::neglected, 1 } },
            { "you were busy", "you came back", "fetched you out of a feed", "a quiet day on its own" } },
    };
    for (const Case& c : cases) {
        PetMemory memory;
        for (const auto& [moment, n] : c.counts)
            setCount(memory, m_today - 2, moment, n);
        const auto days = diary::diaryOf(memory, DiaryLog {}, m_today);
        ASSERT_EQ(days.size(), 1u);
        EXPECT_EQ(days[0].day, m_today - 2);
        EXPECT_EQ(days[0].lines, c.lines);
    }

    PetMemory noted;
    // The two keepsake notes make "2 keepsakes", not the sum of their values, 3. Index 99 names no
    // moment and must be skipped, a stroke note has no line of its own, and the note from nine
    // days ago is too old to show.
    noted.notes = { { m_now, indexOf(Moment::keepsake), 1 }, { m_now, indexOf(Moment::sulked), 0 },
        { m_now, indexOf(Moment::keepsake), 2 }, { m_now, 99, 0 }, { m_now, indexOf(Moment::stroke), 0 },
        { m_now - dayMs, indexOf(Moment::grew), 2 }, { m_now - 9 * dayMs, indexOf(Moment::madeUp), 0 } };
    const auto days = diary::diaryOf(noted, DiaryLog {}, m_today);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].lines, (std::vector<std::string> { "earned 2 keepsakes", "sulked" }));
    EXPECT_EQ(days[1].lines, (std::vector<std::string> { "grew up a little" }));
}

TEST_F(Diary, MergesRepeats)
{
    // A repeated line keeps the place where it first appeared. Visits gain a count; the plain line
    // "a" is just said once.
    EXPECT_EQ(diary::merge({ "Pip came round", "a", "Pip came round", "Pip came round", "a" }),
        (std::vector<std::string> { "Pip came round 3 times", "a" }));
}

TEST_F(Diary, DaysByLocalTime)
{
    // 23:30 in New York is already the next day in UTC.
    const std::int64_t lateEvening = m_now + 16 * hourMs + 30 * 60'000;
    DiaryLog log;
    log.add(diary::findEntry("acorn"), lateEvening);
    log.add(diary::findEntry("shell"), m_now - 8 * dayMs);
    // The shell, eight days old, falls outside the days shown.
    const auto days = diary::diaryOf(PetMemory {}, log, m_today);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].day, m_today);
}

TEST_F(Diary, DayLabelsAndMenu)
{
    EXPECT_EQ(diary::diaryDayLabel(m_today, m_today, m_now), "Today");
    EXPECT_EQ(diary::diaryDayLabel(m_today - 1, m_today, m_now), "Yesterday");
    EXPECT_EQ(diary::diaryDayLabel(m_today - 2, m_today, m_now), "Sunday");
    EXPECT_EQ(diary::diaryDayLabel(m_today - 6, m_today, m_now), "Wednesday");
    // Seven days back is again a Tuesday, the same weekday as today, so from here on the label is
    // a date.
    EXPECT_EQ(diary::diaryDayLabel(m_today - 7, m_today, m_now), "7 Nov");
    EXPECT_EQ(diary::diaryDayLabel(m_today - 14, m_today, m_now), "31 Oct");

    EXPECT_EQ(diary::menuItems(nullptr, DiaryLog {}, m_now), std::vector<std::string> { "Nothing written yet" });
    // Summer time ended on 5 November: counting calendar days keeps the date.
    EXPECT_EQ(diary::diaryDayLabel(m_today - 9, m_today, m_now), "5 Nov");
    EXPECT_EQ(diary::diaryDayLabel(m_today - 10, m_today, m_now), "4 Nov");

    PetMemory memory;
    // Memory may be null or merely empty; with an empty log, both must still give the menu one
    // item to show.
    EXPECT_EQ(diary::menuItems(&memory, DiaryLog {}, m_now), std::vector<std::string> { "Nothing written yet" });
    EXPECT_EQ(diary::menuItems(nullptr, DiaryLog {}, m_now), std::vector<std::string> { "Nothing written yet" });
    setCount(memory, m_today, Moment::stroke, 1);
    setCount(memory, m_today - 1, Moment::returned, 1);
    DiaryLog log;
    log.add(diary::findEntry("acorn"), m_now);
    // Days run from newest to oldest, and within a day the line from the log comes before the one
    // from the counts.
    EXPECT_EQ(diary::menuItems(&memory, log, m_now),
        (std::vector<std::string> { "Today: found an acorn 🌰, a cuddle", "Yesterday: you came back" }));
}

}
}
