/*
 * Checks the small memories a desk pet keeps between runs: which friends visited, how long its
 * person works at a stretch, and whether the day's greeting is spent. The tests feed visits,
 * inputs and returns in time order, then compare the state with hand-worked values. Friends and
 * Workday also pass through encode and decode, where damaged text must cost no more than the
 * damaged part. The last test sends the records through a real preference store, tying the text
 * formats to what the store gives back.
 */
#include "pet/desk/life/habits.h"

#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t hourMs = 3'600'000;
constexpr std::int64_t dayMs = 86'400'000;

TEST(Friends, VisitRecordsTheFavouriteBeat)
{
    // On a tie the first pair in the list wins, not the lower beat: 2 and 0 both have a count of
    // 3, and 2 replaces the old favourite 4. Beats 6 and 7 are passed over even with a count of 9,
    // so beat 1 wins with a count of 1.
    const struct {
        const char* name;
        std::optional<int> before;
        std::vector<std::pair<int, int>> counts;
        std::optional<int> after;
    } cases[] = {
        { "new, no beats", std::nullopt, {}, std::nullopt },
        { "kept on no beats", 4, {}, 4 },
        { "first of the highest", 4, { { 2, 3 }, { 0, 3 }, { 5, 1 } }, 2 },
        { "rest and found-you never count", std::nullopt, { { 6, 9 }, { 7, 9 }, { 1, 1 } }, 1 },
    };
    for (const auto& c : cases) {
        Friends friends;
        // An earlier visit is the way to seed a favourite, which is why these cases expect two
        // visits below and the others one.
        if (c.before)
            friends.visited("owl", 10, { { *c.before, 1 } });
        friends.visited("owl", 20, c.counts);
        EXPECT_EQ(friends.favouriteBeat("owl"), c.after) << c.name;
        EXPECT_EQ(friends.visits("owl"), c.before ? 2 : 1) << c.name;
        EXPECT_EQ(friends.records().back().second.lastMs, 20) << c.name;
    }
    EXPECT_EQ(Friends().visits("owl"), 0);
}

TEST(Friends, ChooseSometimesBringsAnOldFriend)
{
    // Cat has one visit and fox three, so among candidates they weigh 1 and 3.
    const Friends friends = Friends::decode(std::string("cat:1:5:-1,fox:3:5:-1"));
    // r1 under 0.6 asks for an old friend, and 0.6 itself falls back to the first argument. r2
    // then picks by visits in candidate order: with cat and fox the total is 4, so 0.25 still
    // lands on cat and 0.26 on fox. Newt and bee have no visits and cannot be drawn, so with them
    // alone the answer is owl even at r1 = 0.
    const struct {
        std::vector<std::string> candidates;
        double r1;
        double r2;
        std::string who;
    } cases[] = {
        { { "newt", "bee" }, 0, 0, "owl" },
        { { "cat" }, 0.59, 0.9, "cat" },
        { { "cat" }, 0.6, 0, "owl" },
        { { "cat", "fox" }, 0, 0.25, "cat" },
        { { "cat", "fox" }, 0, 0.26, "fox" },
        { { "fox", "newt", "cat" }, 0.1, 0.9999, "cat" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(friends.choose("owl", c.candidates, c.r1, c.r2), c.who) << c.r1 << " " << c.r2;
}

TEST(Friends, EncodeAndDecodeRoundTrip)
{
    Friends friends;
    friends.visited("owl", 1000, { { 3, 2 } });
    friends.visited("cat", 2000, {});
    friends.visited("owl", 3000, {});
    // A piece reads name, visits, last time, favourite beat, with -1 for no favourite. Owl's
    // second visit brought no beats, so beat 3 stays, and owl keeps its place ahead of cat though
    // it came later.
    EXPECT_EQ(friends.encode(), "owl:2:3000:3,cat:1:2000:-1");
    EXPECT_EQ(Friends::decode(friends.encode()), friends);
}

TEST(Friends, DecodeDropsBadPiecesOneByOne)
{
    // A piece is dropped for a wrong field count, an empty name, a fractional or negative number
    // of visits, or a beat such as 9 or -2; numbers too large and negative times go too. A
    // repeated name takes the later values but keeps the earlier place, as a does in the fourth
    // row.
    const struct {
        std::optional<std::string> text;
        std::string encoded;
    } cases[] = {
        { std::nullopt, "" },
        { "", "" },
        { "a:1:2,b:1:2:3:4,c:1.5:2:3,d:1:2:x,:1:2:3,e:-1:2:3,f:1:2:9,g:1:2:-2", "" },
        { "a:1:2:3,junk,b:1:1:-1,a:5:6:0", "a:5:6:0,b:1:1:-1" },
        { "a:99999999999999999999:1:1,b:1:1:1", "b:1:1:1" },
        { "a:1:9223372036854775807:1,b:1:-5:1,c:2000000000:1:1,d:1:1:1", "d:1:1:1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Friends::decode(c.text).encode(), c.encoded) << c.text.value_or("(none)");
}

TEST(Workday, DecodeTakesWhatParses)
{
    // The two fields stand or fall apart: "x,7" loses the minutes and keeps day 7. Minutes outside
    // 30 to 120 fall back to 50 rather than to the nearest limit, so 29.9 gives 50 while 30 stays.
    // A bad day becomes 0, and a third field is ignored.
    const struct {
        std::optional<std::string> text;
        double minutes;
        std::int64_t welcomeDay;
    } cases[] = {
        { std::nullopt, 50, 0 }, { "", 50, 0 },        { "72.5", 72.5, 0 },  { "x,7", 50, 7 },
        { "nan,3", 50, 3 },      { "60,1.5", 60, 0 },   { "200,9,9", 50, 9 }, { "inf,", 50, 0 },
        { "-5,1", 50, 1 },       { "1e70,2", 50, 2 },   { "29.9,4", 50, 4 },  { "30,5", 30, 5 },
        { "72.46,-3", 72.5, 0 }, { "120,9223372036854775807", 120, 0 },
    };
    for (const auto& c : cases) {
        const std::string what = c.text.value_or("(none)");
        const Workday workday = Workday::decode(c.text);
        EXPECT_EQ(workday.minutes(), c.minutes) << what;
        EXPECT_EQ(workday.welcomeDay(), c.welcomeDay) << what;
        // The running stretch is not part of the text, so a decoded workday starts without one.
        EXPECT_EQ(workday.stretchStart(), 0);
        // What was read writes a text that reads back as the same.
        const Workday again = Workday::decode(workday.encode());
        EXPECT_EQ(again.minutes(), workday.minutes()) << what;
        EXPECT_EQ(again.welcomeDay(), workday.welcomeDay()) << what;
    }
}

TEST(Workday, EncodesOneDecimal)
{
    EXPECT_EQ(Workday().encode(), "50.0,0");
    const Workday workday = Workday::decode(std::string("72.46,20001"));
    EXPECT_EQ(workday.encode(), "72.5,20001");
    EXPECT_EQ(Workday::decode(workday.encode()).welcomeDay(), 20001);
}

TEST(Workday, LearnsFromFinishedStretches)
{
    // A finished stretch moves the usual length a fifth of the way: 50 * 0.8 + 15 * 0.2 = 43.
    // Stretches under 15 minutes teach nothing. For 110 and 600 the blend is 208, which is held to
    // 120.
    const struct {
        double before;
        std::int64_t stretchMinutes;
        double after;
    } cases[] = { { 50, 14, 50 }, { 50, 15, 43 }, { 50, 100, 60 }, { 110, 600, 120 }, { 40, 0, 40 } };
    for (const auto& c : cases) {
        Workday workday = Workday::decode(std::to_string(c.before));
        const std::int64_t start = 1'000'000;
        workday.input(start, 0);
        workday.input(start + c.stretchMinutes * minuteMs, 60'000);
        EXPECT_EQ(workday.minutes(), c.before) << "learns only at the boundary";
        // The pause is added on top of the stretch, yet the expected values count the stretch
        // alone: idle time at the end is not work.
        const std::int64_t next = start + c.stretchMinutes * minuteMs + Workday::pauseMs;
        workday.input(next, Workday::pauseMs);
        EXPECT_DOUBLE_EQ(workday.minutes(), c.after) << c.stretchMinutes;
        EXPECT_EQ(workday.stretchStart(), next);
    }
}

TEST(Workday, StretchBreakOncePerStretch)
{
    Workday workday;
    const std::int64_t start = 1'000'000;
    workday.input(start, 0);
    EXPECT_FALSE(workday.stretchDue(start + 50 * minuteMs - 1));
    EXPECT_TRUE(workday.stretchDue(start + 50 * minuteMs));
    workday.stretched();
    workday.input(start + 55 * minuteMs, 299'999);
    EXPECT_FALSE(workday.stretchDue(start + 60 * minuteMs));
    const std::int64_t next = start + 60 * minuteMs;
    workday.input(next, Workday::pauseMs);
    EXPECT_FALSE(workday.isStretchDone());
    // Learning from the finished stretch may shift the usual length, so this looks 60 minutes on
    // rather than exactly 50.
    EXPECT_TRUE(workday.stretchDue(next + 60 * minuteMs));
    // Without any input there is no stretch to measure, however late the clock.
    EXPECT_FALSE(Workday().stretchDue(start));
}

TEST(Workday, AWelcomeBeforeFiveKeepsTheDaysFirstGreeting)
{
    // The greeting depends on the local hour and day, so the zone is pinned to keep 03:30 and
    // 06:00 where the test puts them.
    const test::TimeZoneGuard zone("UTC");
    const std::int64_t day = 20'000;
    const std::int64_t night = day * dayMs + 3 * hourMs + 30 * minuteMs;
    const std::int64_t morning = day * dayMs + 6 * hourMs;

    Workday workday;
    EXPECT_EQ(workday.welcome(hourMs, night, 0, 0.9, 0).kind, WelcomeKind::hello);
    EXPECT_EQ(workday.welcomeDay(), 0) << "a greeting at 03:30 does not use up the morning";

    EXPECT_EQ(workday.welcome(4 * minuteMs, morning, 0, 0.9, 0).kind, WelcomeKind::none);
    EXPECT_EQ(workday.welcomeDay(), 0) << "no greeting, no day";
    EXPECT_EQ(workday.welcome(hourMs, morning, 0, 0.9, 0), (Welcome { .kind = WelcomeKind::morning }));
    EXPECT_EQ(workday.welcomeDay(), day);
    EXPECT_EQ(workday.welcome(hourMs, morning + hourMs, 0, 0.9, 0).kind, WelcomeKind::hello);
    // The next day brings a new morning greeting, and a gap of three hours is past the two hours
    // that add the run.
    EXPECT_EQ(workday.welcome(3 * hourMs, morning + dayMs, 0, 0.9, 0), (Welcome { .kind = WelcomeKind::morning, .run = true }));
}

TEST(HabitRecords, SurviveTheStoreAndItsBadValues)
{
    const test::TempEnginePrefs prefs;
    ASSERT_TRUE(prefs.isReady());
    PrefsStore& store = prefs.store();

    Spots spots;
    // Whole coordinates and a weight of 1 survive the rounding in the text, so the spots read back
    // can be compared for equality.
    spots.placed(1000, 40, 60, 50);
    Friends friends;
    friends.visited("owl", 2000, { { 1, 1 } });
    Workday workday = Workday::decode(std::string("64.0,20000"));
    ASSERT_TRUE(store.put("deskSpots", spots.encode()));
    ASSERT_TRUE(store.put("deskFriends:cat", friends.encode()));
    ASSERT_TRUE(store.put("deskWorkday", workday.encode()));
    // Reloading before the reads makes the values come back through the store instead of from what
    // was just put.
    ASSERT_TRUE(store.reload());
    EXPECT_EQ(Spots::decode(store.getText("deskSpots")), spots);
    EXPECT_EQ(Friends::decode(store.getText("deskFriends:cat")), friends);
    EXPECT_EQ(Workday::decode(store.getText("deskWorkday")).encode(), workday.encode());

    // A value of the wrong kind reads as no text: every record starts afresh.
    ASSERT_TRUE(store.put("deskSpots", std::int64_t { 7 }));
    ASSERT_TRUE(store.put("deskWorkday", 3.5));
    EXPECT_TRUE(Spots::decode(store.getText("deskSpots")).entries().empty());
    EXPECT_EQ(Workday::decode(store.getText("deskWorkday")).encode(), "50.0,0");
}

}
}
