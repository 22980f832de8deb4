/*
 * Tests the live store of a pet's temper and memory, from load to written record. Frames, touches
 * and remembered moments change the store in memory, moments wait in a queue, and a flush or a due
 * frame sends both to the file. Stores are shared through static functions, one per pet, with one
 * of them active at a time. Time stands still unless a test advances the fake clock, so what a
 * frame does depends on its length and on the calls before it.
 */
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"
#include "pet/mind/tricks.h"
#include "tests/support/event_loop.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/local_day.h"
#include "toolkit/prefs_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace pemmo {
namespace {

using test::baseMs;
using test::dayMs;
using test::hourMs;

class TemperStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temper.isReady());
    }

    // Reads through the file, not the store, so it shows what has really been written.
    ValueMap stored(const std::string& petId) const { return m_temper.file().read(petId); }

    PetMemory storedMemory(const std::string& petId) const
    {
        const ValueMap record = stored(petId);
        const std::string* text = record["petMemory"].asText();
        return text ? PetMemory::decode(*text).value_or(PetMemory {}) : PetMemory {};
    }

    // Day counts and streaks depend on the local zone. In UTC baseMs falls at noon, so advancing
    // by a few hours stays within the same day.
    const test::TimeZoneGuard m_zone { "UTC" };
    test::FakeClock m_clock { baseMs };
    // Built from the clock, so it must be declared after it.
    test::TempTemperFile m_temper { m_clock };
};

TEST_F(TemperStoreTest, NewPetLoadsNewbornWithDefaultsAndAnnouncesOnce)
{
    TemperStore::activate("dino");
    TemperStore& store = TemperStore::instance();
    EXPECT_EQ(&store, &TemperStore::forPet("dino"));
    ASSERT_TRUE(store.isLoaded());
    EXPECT_EQ(store.temper().energy, 1.0);
    EXPECT_EQ(store.temper().bond, 0.0);
    EXPECT_EQ(store.temper().night, 0.5);
    EXPECT_EQ(store.temper().feelings.stage, LifeStage::newborn);
    EXPECT_EQ(store.relationship(), "getting to know you");
    EXPECT_EQ(store.memory().chosenAt, baseMs);

    QSignalSpy spy(&store, &TemperStore::changed);
    // A forced load announces itself again, which the spy can see because it was attached after
    // the first load. The frames that follow change nothing worth announcing.
    store.load(true);
    EXPECT_EQ(spy.count(), 1);
    store.onFrame(0.016);
    store.onFrame(0.016);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TemperStoreTest, FlushesOnTouchAfterAMinuteAndWithQueuedMoments)
{
    TemperStore::activate("dino");
    TemperStore& store = TemperStore::instance();
    store.onFrame(0.5);
    // Half a second of frames with no touch and no moment is no reason to write, so there is no
    // record yet.
    EXPECT_TRUE(stored("dino").isEmpty());

    store.onTouch();
    m_clock.advance(1'000);
    store.onFrame(0.5);
    const Temper afterTouch = Temper::fromMap(stored("dino"));
    // The touch came at baseMs but is stamped with the time of the frame that took it in, one
    // second later.
    EXPECT_EQ(afterTouch.touchedMs, baseMs + 1'000);
    EXPECT_EQ(afterTouch.bornMs, baseMs + 1'000);
    EXPECT_EQ(afterTouch.seenMs, baseMs + 1'000);

    m_clock.advance(1'000);
    store.remember(Moment::stroke);
    EXPECT_EQ(store.pending().size(), 1u);
    // A queued moment does not wait for the minute: the very next frame writes it and empties the
    // queue.
    store.onFrame(0.016);
    EXPECT_TRUE(store.pending().empty());
    EXPECT_EQ(storedMemory("dino").count(Moment::stroke, localDayOf(baseMs)), 1);

    for (int i = 0; i < 59; ++i)
        store.onFrame(1.0);
    const std::int64_t atBefore = Temper::fromMap(stored("dino")).atMs;
    // The 59 frames ran with the clock standing still. Moving it now gives the write by the
    // sixtieth frame a later atMs to be recognised by.
    m_clock.advance(60'000);
    store.onFrame(1.0);
    EXPECT_GT(Temper::fromMap(stored("dino")).atMs, atBefore);
}

TEST_F(TemperStoreTest, ActivatingAnotherPetReleasesAndUnchoosesTheOld)
{
    TemperStore::activate("dino");
    TemperStore& dino = TemperStore::instance();
    dino.onTouch();
    dino.flush();
    m_clock.advance(hourMs);

    // Activating the active pet again must change nothing. If it chose the pet anew, the hour
    // lived that is checked below would be lost.
    TemperStore::activate("dino");
    EXPECT_EQ(&TemperStore::instance(), &dino);

    TemperStore::activate("pip");
    EXPECT_EQ(&TemperStore::instance(), &TemperStore::forPet("pip"));
    EXPECT_FALSE(dino.isChosen());
    const PetMemory memory = storedMemory("dino");
    EXPECT_EQ(memory.chosenAt, 0);
    EXPECT_EQ(memory.livedMs, hourMs);
    // The release is written as part of the switch, without waiting for a frame of the old pet.
    EXPECT_TRUE(dino.pending().empty());
    EXPECT_EQ(TemperStore::forPet("pip").memory().chosenAt, baseMs + hourMs);
}

TEST_F(TemperStoreTest, NeglectIsRememberedOnceADayWhileItLasts)
{
    Temper lonely;
    // Four days without a touch give a neglect of (4 - 1) / 4 = 0.75.
    lonely.touchedMs = baseMs - 4 * dayMs;
    lonely.atMs = baseMs - 4 * dayMs;
    ValueMap record = lonely.toMap();
    record.set("petId", "boo");
    ASSERT_TRUE(m_temper.file().write(record));

    TemperStore::activate("boo");
    TemperStore& store = TemperStore::instance();
    store.flush();
    // The second flush on the same day must not add a second neglected moment.
    store.flush();
    EXPECT_EQ(store.memory().count(Moment::neglected, localDayOf(baseMs)), 1);
    m_clock.advance(dayMs);
    store.flush();
    EXPECT_EQ(store.memory().countOver(Moment::neglected, localDayOf(baseMs + dayMs), 2), 2);
    // A touch ends it.
    store.onTouch();
    store.flush();
    // One day after the touch neglect is still 0, so this third day adds nothing and the total
    // over three days stays at 2.
    m_clock.advance(dayMs);
    store.flush();
    EXPECT_EQ(store.memory().countOver(Moment::neglected, localDayOf(baseMs + 2 * dayMs), 3), 2);
}

TEST_F(TemperStoreTest, StreakGrowsOverConsecutiveDaysOfFrames)
{
    TemperStore::activate("toast");
    TemperStore& store = TemperStore::instance();
    for (int day = 0; day < 3; ++day) {
        store.onFrame(1.0);
        store.flush();
        // A second round on the same day, to show that a day counts once however often it is
        // flushed.
        store.onFrame(1.0);
        store.flush();
        EXPECT_EQ(store.temper().streakDays, day + 1);
        m_clock.advance(dayMs);
    }
    // The loop has already moved on to the day after the third visit. One more day leaves a gap,
    // so the streak starts again at 1.
    m_clock.advance(dayMs);
    store.onFrame(1.0);
    store.flush();
    EXPECT_EQ(store.temper().streakDays, 1);
    EXPECT_EQ(Temper::fromMap(stored("toast")).streakDays, 1);
}

TEST_F(TemperStoreTest, MomentsBeforeTheLoadAreReplayedAndKept)
{
    Temper known;
    known.bond = 0.4;
    ValueMap record = known.toMap();
    record.set("petId", "leaf");
    ASSERT_TRUE(m_temper.file().write(record));
    ASSERT_TRUE(m_temper.file().writeTricks("leaf", R"({"learned":["hop","flip"]})"));

    // forPet hands out the store without loading or choosing the pet, unlike activate; hence
    // chosenAt stays 0 to the end.
    TemperStore& store = TemperStore::forPet("leaf");
    store.remember(Moment::played);
    EXPECT_FALSE(store.isLoadStarted());
    store.load();
    EXPECT_EQ(store.temper().bond, 0.4);
    EXPECT_EQ(store.learned(), (std::vector<std::string> { "hop", "flip" }));
    EXPECT_EQ(store.memory().count(Moment::played, localDayOf(baseMs)), 1);
    // The load replays the moment on top of the stored memory but leaves it queued, because it has
    // not been written yet.
    EXPECT_EQ(store.pending().size(), 1u);
    EXPECT_EQ(store.memory().chosenAt, 0);
}

TEST_F(TemperStoreTest, KeepsakesEarnedAreRememberedAndKept)
{
    // The rule returns a bit set, and each newly set bit is remembered by its position: 0b1010
    // gives the notes 1 and 3.
    TemperStore::setKeepsakeRule([](const Temper& t, std::int64_t) { return t.keepsakes | 0b1010; });
    TemperStore::activate("gem");
    TemperStore& store = TemperStore::instance();
    QSignalSpy spy(&store, &TemperStore::changed);
    store.flush();
    EXPECT_EQ(store.temper().keepsakes, 0b1010);
    EXPECT_GE(spy.count(), 1);
    std::vector<std::int64_t> values;
    for (const MemoryNote& note : store.memory().notes) {
        if (note.moment == indexOf(Moment::keepsake))
            values.push_back(note.value);
    }
    EXPECT_EQ(values, (std::vector<std::int64_t> { 1, 3 }));
    EXPECT_EQ(stored("gem")["temperKeepsakes"].intOr(0), 0b1010);
    store.flush();
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(TemperStoreTest, HooksChangeTheTemperAndWrite)
{
    TemperStore::activate("pine");
    TemperStore& store = TemperStore::instance();
    QSignalSpy spy(&store, &TemperStore::changed);
    store.wishMet(baseMs + 5);
    EXPECT_DOUBLE_EQ(store.temper().bond, 0.1);
    EXPECT_EQ(store.temper().wishMetMs, baseMs + 5);
    EXPECT_EQ(spy.count(), 1);

    store.noteVisit(baseMs + 6);
    store.onRarity();
    // Read back without a flush: by the time onRarity returns, both its own stamp and the visit
    // are stored.
    EXPECT_EQ(Temper::fromMap(stored("pine")).rareAtMs, baseMs);
    EXPECT_EQ(Temper::fromMap(stored("pine")).visitAtMs, baseMs + 6);
    store.onMischief();
    EXPECT_EQ(Temper::fromMap(stored("pine")).mischief, 0.15);

    store.brain().rouse(baseMs, PetProfile::forId("pine"), false, true);
    // The brain changes outside the store's own hooks, so it has to be saved explicitly.
    store.saveBrain();
    EXPECT_EQ(PetBrain::fromJson(stored("pine")["petBrain"].textOr("")), store.brain());

    EXPECT_TRUE(store.rememberOnce(Moment::returned, 21'600'000));
    EXPECT_FALSE(store.rememberOnce(Moment::returned, 21'600'000));
    // The window is six hours, and a moment exactly that old no longer blocks a new one.
    m_clock.advance(21'600'000);
    EXPECT_TRUE(store.rememberOnce(Moment::returned, 21'600'000));

    const std::int64_t day = localDayOf(m_clock.nowMs());
    store.asked("treat");
    store.askEnded("treat", true);
    store.asked("play");
    store.askEnded("play", false);
    EXPECT_EQ(store.memory().count(Moment::asked, day), 2);
    // Both requests count as asked, but only the one that ended with false counts as ignored.
    EXPECT_EQ(store.memory().count(Moment::askIgnored, day), 1);
}

TEST_F(TemperStoreTest, AgeGreetingAndIdentity)
{
    TemperStore::activate("mallow");
    TemperStore& store = TemperStore::instance();
    // Age is in full days: one millisecond short of three days is still 2.
    EXPECT_EQ(store.ageDays(baseMs + 3 * dayMs - 1), 2);
    EXPECT_EQ(store.ageDays(baseMs + 3 * dayMs), 3);
    // A pet that has not been seen before has no absence to greet after. A frame and a flush
    // record it as seen, and six hours later the greeting is due.
    EXPECT_FALSE(store.shouldGreetOnAppearing());
    store.onFrame(1.0);
    store.flush();
    m_clock.advance(21'600'000);
    EXPECT_TRUE(store.shouldGreetOnAppearing());

    EXPECT_EQ(TemperStore::identity("mallow2"), "mallow2");
    // The name "custom" stands for whichever custom pet is current, so it is turned into an id of
    // its own, with a fixed one while no function supplies any. Activation goes through the same
    // step, which keeps the records of different custom pets apart.
    EXPECT_EQ(TemperStore::identity("custom"), "custom:legacy");
    TemperStore::setCustomPetId([] { return std::optional<std::string>("abc"); });
    EXPECT_EQ(TemperStore::identity("custom"), "custom:abc");
    TemperStore::activate("custom");
    EXPECT_EQ(TemperStore::instance().petId(), "custom:abc");
}

// A refused write must not lose the moments it carried.
TEST_F(TemperStoreTest, RefusedWriteKeepsItsMoments)
{
    TemperStore::activate("peanut");
    TemperStore& store = TemperStore::instance();
    // Creates the row first: the trigger below fires on updates only and would let a first insert
    // through.
    store.flush();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(m_temper.prefs().path()), &db), SQLITE_OK);
    const char* refuse = "CREATE TRIGGER refuse BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_EQ(sqlite3_exec(db, refuse, nullptr, nullptr, nullptr), SQLITE_OK);

    store.remember(Moment::hold);
    store.onFrame(0.016);
    EXPECT_EQ(store.pending().size(), 1u);
    EXPECT_EQ(storedMemory("peanut").count(Moment::hold, localDayOf(baseMs)), 0);
    // The next frames wait a little before trying again.
    store.remember(Moment::tap);
    store.onFrame(0.016);
    EXPECT_EQ(store.pending().size(), 2u);

    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Moves past the wait after the failed attempt; the next frame then writes both moments
    // together.
    m_clock.advance(5'000);
    store.onFrame(0.016);
    EXPECT_TRUE(store.pending().empty());
    const PetMemory memory = storedMemory("peanut");
    EXPECT_EQ(memory.count(Moment::hold, localDayOf(baseMs)), 1);
    EXPECT_EQ(memory.count(Moment::tap, localDayOf(baseMs)), 1);
}

// Uses no fixture, so there is no file behind the store. The stores are static, and the resets at
// both ends keep this test and its neighbours from seeing each other's.
TEST(TemperStoreWithoutFile, RunsOnDefaultsAndDropsWrites)
{
    TemperStore::resetForTests();
    TemperStore::activate("saucer");
    TemperStore& store = TemperStore::instance();
    // This is the phrase before the load has finished. The newborn stage, which reads "getting to
    // know you", arrives only with the load.
    EXPECT_EQ(store.relationship(), "at ease with you");
    EXPECT_EQ(store.describe(), "Wide awake");
    ASSERT_TRUE(test::waitUntil([&store] { return store.isLoaded(); }));
    EXPECT_EQ(store.temper().energy, 1.0);
    EXPECT_EQ(store.temper().night, 0.5);
    EXPECT_TRUE(store.learned().empty());
    EXPECT_EQ(store.temper().feelings.stage, LifeStage::newborn);
    store.remember(Moment::tap);
    store.flush();
    // With nowhere to write, a flush drops its moments, or the queue would grow for as long as the
    // program runs.
    EXPECT_TRUE(store.pending().empty());
    TemperStore::resetForTests();
}

}
}
