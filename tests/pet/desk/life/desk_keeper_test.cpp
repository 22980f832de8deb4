/*
 * Puts raw entries into a temporary preferences store and checks what a DeskKeeper makes of them
 * and what it writes back. Reading judges each entry by itself, so a bad one falls back to a
 * default or is dropped without harming the others. Writing through keep and remember is refused
 * until markRestored is called. Keys that end in the pet's id hold that pet's own records, the
 * others are shared, and takeOver moves records from one id to another. The last test needs no
 * store: it corrects habits stamped by a clock that ran ahead.
 */
#include "pet/desk/life/desk_keeper.h"

#include "pet/mind/diary.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/local_day.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

class DeskKeeperTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_prefs.isReady()); }
    PrefsStore& store() { return m_prefs.store(); }
    // Writes past the keeper, so it works before markRestored and can leave entries of the wrong
    // type or out of range.
    void put(const std::string& key, PrefValue value) { ASSERT_TRUE(store().put(key, value)); }

    // Must stay above m_keeper: members are built in the order declared, and the keeper's
    // initialiser already asks for the store.
    test::TempEnginePrefs m_prefs;
    DeskKeeper m_keeper { EnginePrefs::store(), "googly" };
};

TEST_F(DeskKeeperTest, RestoreClampsAndSkipsWhatItCannotRead)
{
    struct SizeCase {
        std::optional<PrefValue> stored;
        std::optional<double> restored;
    };
    // A size out of range is pulled to the nearest end of 40 to 260 and not dropped, unlike the
    // leash length further down. A whole number is as good as a fraction, but text gives no size
    // at all.
    const SizeCase sizes[] = {
        { std::nullopt, std::nullopt },
        { PrefValue(300.0), 260.0 },
        { PrefValue(20.0), 40.0 },
        { PrefValue(std::int64_t { 120 }), 120.0 },
        { PrefValue(std::string("big")), std::nullopt },
    };
    for (const SizeCase& c : sizes) {
        ASSERT_TRUE(store().put(deskKey::size, c.stored));
        EXPECT_EQ(m_keeper.read().size, c.restored);
    }

    // Only the part that is no number is lost; the days on either side of it are kept.
    const std::pair<const char*, std::vector<std::int64_t>> milestones[] = {
        { "3,x,7", { 3, 7 } },
        { "", {} },
        { "30,100", { 30, 100 } },
    };
    for (const auto& [text, days] : milestones) {
        put("deskMilestones:googly", std::string(text));
        EXPECT_EQ(m_keeper.read().habits.milestones, days) << text;
    }

    // A name the keeper does not know reads as no anchor, and is not replaced by a near one.
    const std::pair<const char*, std::optional<std::string>> anchors[] = {
        { "middle", std::nullopt },
        { "topLeft", "topLeft" },
        { "Right", std::nullopt },
    };
    for (const auto& [stored, anchor] : anchors) {
        put(deskKey::leashAnchor, std::string(stored));
        EXPECT_EQ(m_keeper.read().leashAnchor, anchor) << stored;
    }

    // A learned minute is a minute of the day; anything else was never learned.
    const std::pair<double, std::optional<double>> minutes[] = {
        { 450, 450.0 }, { 0, 0.0 }, { 1439.5, 1439.5 }, { 1440, std::nullopt }, { -5, std::nullopt }, { 1e300, std::nullopt },
    };
    // A day has 24 * 60 = 1440 minutes, so 0 is a valid minute and 1440 is not. Both keys get the
    // same value, as each has to be checked.
    for (const auto& [storedMinute, learned] : minutes) {
        put(deskKey::wakeMin, storedMinute);
        put(deskKey::bedMin, storedMinute);
        EXPECT_EQ(m_keeper.read().habits.wakeMin, learned) << storedMinute;
        EXPECT_EQ(m_keeper.read().habits.bedMin, learned) << storedMinute;
    }

    // A number out of its span reads as its default: no leash of a million screens, no
    // leash started or find revisited in the year 3000.
    struct SpanCase {
        const char* key;
        PrefValue stored;
        // The rows test different fields, so each brings its own check.
        std::function<bool(const StoredDesk&)> holds;
    };
    // For the two times 0 is the fallback, and 1'700'000'000'000 shows that an ordinary time in
    // milliseconds passes.
    const SpanCase spans[] = {
        { deskKey::leashLength, 1e308, [](const StoredDesk& d) { return d.leashLength == StoredDesk::defaultLeashLength; } },
        { deskKey::leashLength, 0.0, [](const StoredDesk& d) { return d.leashLength == StoredDesk::defaultLeashLength; } },
        { deskKey::leashLength, 0.8, [](const StoredDesk& d) { return d.leashLength == 0.8; } },
        { deskKey::leashSince, std::int64_t { -7 }, [](const StoredDesk& d) { return d.leashSince == 0; } },
        { deskKey::leashSince, std::int64_t { 1'700'000'000'000 }, [](const StoredDesk& d) { return d.leashSince == 1'700'000'000'000; } },
        { "deskRevisitAt:googly", std::int64_t { INT64_MAX }, [](const StoredDesk& d) { return d.habits.revisitAt == 0; } },
    };
    for (const SpanCase& c : spans) {
        put(c.key, c.stored);
        EXPECT_TRUE(c.holds(m_keeper.read())) << c.key;
        // Removed again so that one row's value cannot reach the rows and checks after it.
        ASSERT_TRUE(store().remove(c.key));
    }

    // Missing and mistyped entries take their defaults.
    put(deskKey::doze, std::string("no"));
    put(deskKey::leashLength, std::string("long"));
    put(deskKey::x, 10.0);
    // Read while x has no y beside it; the position is checked again below once both are there.
    const StoredDesk stored = m_keeper.read();
    // The stored text says "no", but text in place of a flag is not interpreted, so the default
    // stands.
    EXPECT_TRUE(stored.doze);
    EXPECT_EQ(stored.leashLength, StoredDesk::defaultLeashLength);
    EXPECT_FALSE(stored.leashOn);
    EXPECT_EQ(stored.position, std::nullopt) << "a position needs both coordinates";
    put(deskKey::y, 20.0);
    EXPECT_EQ(m_keeper.read().position, (DeskPoint { 10, 20 }));
}

TEST_F(DeskKeeperTest, NothingIsKeptBeforeTheRestore)
{
    put("deskFinds:googly", std::string("fourLeaf:1000"));
    put("deskMilestones:googly", std::string("7"));
    put(deskKey::x, 300.0);

    // Empty habits, as a pet has them before its stored ones are back.
    EXPECT_FALSE(m_keeper.keep(KeptHabits {}));
    // A position of (0, 0) from a pet not yet placed would otherwise replace the stored 300.
    EXPECT_FALSE(m_keeper.remember({ 0, 0 }));
    EXPECT_EQ(store().getText("deskFinds:googly"), "fourLeaf:1000");
    EXPECT_EQ(store().getText("deskMilestones:googly"), "7");
    EXPECT_EQ(store().getDouble(deskKey::x), 300.0);

    // The order matters: read what is stored, mark the restore, then change and keep. These habits
    // carry the stored find and milestone 7, so keeping them adds 30 and loses nothing.
    KeptHabits habits = m_keeper.read().habits;
    m_keeper.markRestored();
    habits.milestones.push_back(30);
    EXPECT_TRUE(m_keeper.keep(habits));
    EXPECT_TRUE(m_keeper.remember({ 12, 34 }));
    EXPECT_EQ(store().getText("deskFinds:googly"), "fourLeaf:1000");
    EXPECT_EQ(store().getText("deskMilestones:googly"), "7,30");
    EXPECT_EQ(store().getDouble(deskKey::y), 34.0);
    // Other pets' habits are their own; the shared ones are shared.
    EXPECT_FALSE(store().contains("deskMilestones:minimal"));
    // The spots were not touched here, yet their entry is written: a keep stores more than what
    // changed, so it must be given complete habits.
    EXPECT_TRUE(store().contains(deskKey::spots));
}

TEST_F(DeskKeeperTest, AKeepAfterAReloadWritesWhatTheSyncBrought)
{
    m_keeper.markRestored();
    KeptHabits habits = m_keeper.read().habits;
    habits.milestones = { 7 };
    // Gives the spots an entry, so that a reload which emptied them would be noticed.
    habits.spots.placed(1000, 50, 60, 40);
    ASSERT_TRUE(m_keeper.keep(habits));

    // Another device's finds and milestones arrive behind the desk's back.
    put("deskMilestones:googly", std::string("7,30"));
    put("deskFinds:googly", std::string("iceCube:2000"));
    // Until now `habits` has milestone 7 and no finds. The reload brings in the store's version in
    // place, so the keep below writes that and not the older state.
    m_keeper.reloadHabits(habits);
    EXPECT_EQ(habits.milestones, (std::vector<std::int64_t> { 7, 30 }));
    ASSERT_EQ(habits.finds.recent().size(), 1u);
    EXPECT_FALSE(habits.spots.entries().empty()) << "spots stay on this computer and are not reloaded";

    ASSERT_TRUE(m_keeper.keep(habits));
    EXPECT_EQ(store().getText("deskMilestones:googly"), "7,30");
    EXPECT_EQ(store().getText("deskFinds:googly"), "iceCube:2000");
}


// Every custom pet once kept its records under the style id; the custom pet shown takes
// them over, once, merging with what it has of its own.
TEST_F(DeskKeeperTest, ACustomPetTakesOverTheRecordsKeptUnderTheStyleOnce)
{
    // The id has a colon of its own, so the keys here read name, "custom", "id-a".
    DeskKeeper keeper(&store(), "custom:id-a");
    put("deskFinds:custom", std::string("fourLeaf:1000"));
    put("deskDiary:custom", std::string("hunt:fourLeaf|1000"));
    put("deskMilestones:custom", std::string("3,7"));
    put("deskTouchHours:custom", std::string("9:4"));
    put("deskRevisitAt:custom", std::int64_t { 5000 });
    // What the pet already has under its own id (a restored backup, say) stays.
    put("deskMilestones:custom:id-a", std::string("30"));
    put("deskRevisitAt:custom:id-a", std::int64_t { 9000 });

    // Works without markRestored, unlike keep and remember.
    keeper.takeOver("custom");
    const KeptHabits habits = keeper.read().habits;
    ASSERT_EQ(habits.finds.recent().size(), 1u);
    EXPECT_EQ(habits.finds.recent().front().id, "fourLeaf");
    EXPECT_EQ(store().getText("deskDiary:custom:id-a"), "hunt:fourLeaf|1000");
    // The two lists, 3,7 and 30, become one in ascending order.
    EXPECT_EQ(habits.milestones, (std::vector<std::int64_t> { 3, 7, 30 }));
    EXPECT_EQ(store().getText("deskTouchHours:custom:id-a"), "9:4");
    // A single value cannot be merged: 9000 stays, which is both the pet's own and the later of
    // the two.
    EXPECT_EQ(habits.revisitAt, 9000);
    // The old entries have to go, since their absence is what keeps a second pet from taking the
    // same records.
    for (const char* key : { "deskFinds", "deskFindTally", "deskFriends", "deskDiary", "deskMilestones", "deskTouchHours",
             "deskRevisitAt" })
        EXPECT_FALSE(store().contains(std::string(key) + ":custom")) << key;

    // Once moved, another custom pet finds nothing to take.
    DeskKeeper other(&store(), "custom:id-b");
    other.takeOver("custom");
    EXPECT_TRUE(other.read().habits.milestones.empty());
    // Nor does an empty takeover leave an entry behind under the new id.
    EXPECT_FALSE(store().contains("deskMilestones:custom:id-b"));
}

// What a clock that was ahead wrote, taken back once it is right: the marks beyond the
// lived age go with their diary lines, and what is stamped beyond the clock's slack
// becomes now; what lies within it stays.
TEST(KeptHabits, TakingBackFutureStampsAndMarksBeyondTheLivedAge)
{
    constexpr std::int64_t now = 1'700'000'000'000;
    constexpr std::int64_t dayMs = 86'400'000;
    const std::int64_t ahead = now + 40 * dayMs;
    // Half a day ahead is within the slack the clock is allowed, while 40 days is far beyond it.
    const std::int64_t within = now + dayMs / 2;
    KeptHabits habits;
    ASSERT_TRUE(habits.finds.add("acorn", ahead));
    ASSERT_TRUE(habits.finds.add("pebble", within));
    ASSERT_TRUE(habits.diary.add(diary::milestoneEntry(7), now - 30 * dayMs));
    ASSERT_TRUE(habits.diary.add(diary::milestoneEntry(100), ahead));
    ASSERT_TRUE(habits.diary.add(diary::findEntry("acorn"), ahead));
    habits.revisitAt = ahead;
    habits.milestones = { 7, 30, 100 };
    (void)habits.workday.welcome(2 * 3'600'000, ahead, 0, 0.5, 0);
    // Copied before the correction for the last check, which needs the stamps as they were.
    const KeptHabits before = habits;

    // The second argument is the lived age in days: at 40 the marks 7 and 30 have been reached and
    // 100 has not.
    EXPECT_TRUE(habits.takeBackFuture(now, 40));
    EXPECT_EQ(habits.milestones, (std::vector<std::int64_t> { 7, 30 }));
    // The two late lines fare differently: the one for mark 100 goes with its mark, while the one
    // for the acorn stays and is stamped now.
    EXPECT_EQ(habits.diary.entries(),
        (std::vector<DiaryEntry> { { diary::milestoneEntry(7), now - 30 * dayMs }, { diary::findEntry("acorn"), now } }));
    // The pebble keeps its stamp although it is later than now, as it lies within the slack.
    EXPECT_EQ(habits.finds.recent(), (std::vector<FindAt> { { "acorn", now }, { "pebble", within } }));
    EXPECT_EQ(habits.finds.tally()[0].firstMs, now);
    EXPECT_EQ(habits.revisitAt, now);
    EXPECT_EQ(habits.workday.welcomeDay(), localDayOf(now));
    EXPECT_FALSE(habits.takeBackFuture(now, 40)) << "nothing is left to take back";
    KeptHabits untouched = before;
    // Seen from the later time and an age of 200 days, the same habits hold nothing from the
    // future and mark 100 is reached, so nothing changes.
    EXPECT_FALSE(untouched.takeBackFuture(ahead, 200));
}

}
}
