/*
 * Checks the three levels of a pet's room (full, clean and played), which sink with time and rise
 * when it is cared for. The record holds the levels as of `at`, and `at3` works out later values
 * without changing it; a successful action first brings the record up to its own time. Treats and
 * shared finds are limited per local day, so those tests fix a time zone. The rest covers the JSON
 * form and its trip through the preferences store.
 */
#include "pet/mind/room_needs.h"
#include "toolkit/prefs_store.h"

#include "tests/support/mind_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::dayMs;
using test::hourMs;

// 10:00 UTC on 14 November 2023.
constexpr std::int64_t t0 = test::baseMs - 2 * hourMs;

TEST(RoomNeeds, DefaultsAndHappiness)
{
    const RoomNeeds fresh;
    // The levels come in the order full, clean, played.
    EXPECT_EQ(fresh.at3(t0), (RoomNeeds::Levels { 0.6, 0.6, 0.5 }));
    // Happiness is a floor of 0.15 plus 0.85 times the mean of the levels: 1.7 / 3 is about 0.567,
    // which gives about 0.632.
    EXPECT_NEAR(fresh.happy(t0), 0.15 + 0.85 * 1.7 / 3, 1e-12);
    EXPECT_NEAR(fresh.happy(t0), 0.6317, 1e-4);
    // Never changed: no decay however late.
    EXPECT_EQ(fresh.at3(t0 + 100 * dayMs), fresh.at3(t0));
}

TEST(RoomNeeds, DecaysWithTimeNeverBackwards)
{
    RoomNeeds needs;
    needs.full = 1.0;
    needs.clean = 1.0;
    needs.played = 1.0;
    needs.at = t0;
    // A time before the record's own stamp adds nothing, so a clock set back cannot raise the
    // levels.
    EXPECT_EQ(needs.at3(t0 - hourMs), (RoomNeeds::Levels { 1.0, 1.0, 1.0 }));
    // Each level sinks at its own steady rate: played is empty after 10 hours, full after 14, and
    // clean after 30, so ten hours cost it a third.
    const auto tenHours = needs.at3(t0 + 10 * hourMs);
    EXPECT_NEAR(tenHours.played, 0.0, 1e-12);
    EXPECT_NEAR(tenHours.clean, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(needs.at3(t0 + 14 * hourMs).full, 0.0, 1e-12);
    // Past those times the levels stay at zero, which leaves happiness at its floor.
    EXPECT_EQ(needs.at3(t0 + 40 * hourMs), (RoomNeeds::Levels { 0.0, 0.0, 0.0 }));
    EXPECT_DOUBLE_EQ(needs.happy(t0 + 40 * hourMs), 0.15);
}

TEST(RoomNeeds, ThreeTreatsALocalDay)
{
    const test::TimeZoneGuard zone("Europe/Berlin");
    // 23:30 in Berlin (22:30 UTC) on one day, then 00:10 on the next.
    const std::int64_t lateEvening = test::baseMs + 10 * hourMs + 30 * 60'000;
    const std::int64_t afterMidnight = lateEvening + 40 * 60'000;
    RoomNeeds needs;
    EXPECT_EQ(needs.treatsLeft(lateEvening), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(needs.feed(lateEvening));
    EXPECT_EQ(needs.treatsLeft(lateEvening), 0);
    // A refused treat must leave the whole record as it was, so it is compared with a copy and not
    // just by the treat count.
    const RoomNeeds before = needs;
    EXPECT_FALSE(needs.feed(lateEvening));
    EXPECT_EQ(needs, before);
    // Asking on a new day already reports three treats although nothing has reset the counter. The
    // next feeding starts it again, so `treatsUsed` becomes 1 and not 4.
    EXPECT_EQ(needs.treatsLeft(afterMidnight), 3);
    EXPECT_TRUE(needs.feed(afterMidnight));
    EXPECT_EQ(needs.treatsUsed, 1);
    EXPECT_EQ(needs.treatsLeft(afterMidnight), 2);
}

TEST(RoomNeeds, EachFindSharedOnceALocalDay)
{
    const test::TimeZoneGuard zone("Europe/Berlin");
    RoomNeeds needs;
    EXPECT_TRUE(needs.share("acorn", t0));
    EXPECT_TRUE(needs.sharedToday("acorn", t0));
    const RoomNeeds before = needs;
    EXPECT_FALSE(needs.share("acorn", t0 + hourMs));
    // An hour has passed, yet the refused share does not even bring the levels or `at` up to date.
    EXPECT_EQ(needs, before);
    EXPECT_TRUE(needs.share("shell", t0 + hourMs));
    EXPECT_FALSE(needs.sharedToday("acorn", t0 + dayMs));
    EXPECT_TRUE(needs.share("acorn", t0 + dayMs));
    // The list only holds the current day's finds: the first share of a new day clears it, so
    // "shell" is gone.
    EXPECT_EQ(needs.shared, (std::vector<std::string> { "acorn" }));
}

TEST(RoomNeeds, ChangesBringTheRecordUpToDateAndStayWithinOne)
{
    RoomNeeds needs;
    needs.at = t0;
    needs.play(t0 + 5 * hourMs); // played 0.5 - 0.5 + 0.4
    // The stamp moves along with the levels; if it stayed behind, the same five hours would be
    // taken off again at the next reading.
    EXPECT_EQ(needs.at, t0 + 5 * hourMs);
    EXPECT_NEAR(needs.played, 0.4, 1e-12);
    EXPECT_NEAR(needs.full, 0.6 - 5.0 / 14.0, 1e-12);
    // Each round shares a new name, since a repeat on the same day would be refused. Fifty rounds
    // would go far past one, so the levels must be capped.
    for (int i = 0; i < 50; ++i) {
        needs.play(t0 + 5 * hourMs);
        needs.groom(t0 + 5 * hourMs);
        needs.share("acorn" + std::to_string(i), t0 + 5 * hourMs);
    }
    EXPECT_EQ(needs.at3(t0 + 5 * hourMs), (RoomNeeds::Levels { 1.0, 1.0, 1.0 }));
    EXPECT_DOUBLE_EQ(needs.happy(t0 + 5 * hourMs), 1.0);
}

TEST(RoomNeeds, DecodesWithDefaultsPerKeyOrNotAtAll)
{
    const RoomNeeds defaults;
    // One wrong stamp, counter or list rejects the whole record: in the text with "soon", the
    // valid "f" of 1 is lost too.
    for (const std::string_view text : { "[]", "{}", "not json", "", R"({"f":1,"at":"soon"})", R"({"sh":"acorn"})",
             R"({"f":true})", R"({"at":-1})", R"({"at":9223372036854775807})", R"({"td":1e15})", R"({"tu":-2})" })
        EXPECT_EQ(RoomNeeds::decode(text), defaults) << text;
    EXPECT_EQ(RoomNeeds::decode(std::nullopt), defaults);

    const RoomNeeds onlyFull = RoomNeeds::decode(R"({"f":1})");
    EXPECT_EQ(onlyFull.full, 1.0);
    EXPECT_EQ(onlyFull.clean, 0.6);
    EXPECT_EQ(onlyFull.at, 0);

    // Milder faults are mended in place: null gives the default, 7 is capped at 1.0, 12.9 is cut
    // to 12, the number 3 becomes text, and the repeated find is dropped.
    const RoomNeeds mixed = RoomNeeds::decode(R"({"f":null,"c":7,"at":12.9,"sh":["acorn",3,"acorn"]})");
    EXPECT_EQ(mixed.full, 0.6);
    EXPECT_EQ(mixed.clean, 1.0);
    EXPECT_EQ(mixed.at, 12);
    EXPECT_EQ(mixed.shared, (std::vector<std::string> { "acorn", "3" }));
}

TEST(RoomNeeds, RoundTripsThroughTheStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto opened = PrefsStore::open(dir.filePath("prefs.sqlite"));
    ASSERT_TRUE(opened.isOk());
    const auto store = std::move(opened).value();
    EXPECT_EQ(RoomNeeds::load(store.get()), RoomNeeds {});

    RoomNeeds needs;
    needs.feed(t0);
    needs.share("shell", t0);
    // A whole level is written as 1 without a decimal part. The last check below pins the order of
    // the keys and the number format as well.
    EXPECT_EQ(needs.encode().substr(0, 6), R"({"f":1)");
    ASSERT_TRUE(needs.save(store.get()));
    EXPECT_EQ(RoomNeeds::load(store.get()), needs);
    EXPECT_EQ(RoomNeeds::decode(R"({"f":0.5,"c":0.25,"p":0.125,"at":9,"td":1,"tu":2,"sd":3,"sh":["a"]})").encode(),
        R"({"f":0.5,"c":0.25,"p":0.125,"at":9,"td":1,"tu":2,"sd":3,"sh":["a"]})");
}

}
}
