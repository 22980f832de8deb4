/*
 * Tests the storage of a pet's whole state as one JSON text per pet in a preferences database. A
 * writer sends its temper and brain as values but its memories as operations, which are applied to
 * the memory already stored, so several writers can add to one record without erasing each other.
 * Most tests write through the file object and then read the record back, either as a map or
 * decoded into a memory. The clock is a fake that moves only when a test moves it, which makes
 * stamps and write counters exact.
 */
#include "pet/mind/pet_brain.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/tricks.h"
#include "tests/support/log_capture.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/json_value.h"
#include "toolkit/local_day.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pemmo {
namespace {

using test::baseMs;

class TemperFileTest : public ::testing::Test {
protected:
    // The assertions stop the setup at the first failure, so the store is not taken out of a
    // result that holds none.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = PrefsStore::open(m_dir.filePath("prefs.sqlite"));
        ASSERT_TRUE(opened);
        m_prefs = std::move(opened).value();
        m_file = std::make_unique<TemperFile>(*m_prefs, m_clock);
    }

    // A writer map as a store sends it.
    static ValueMap writerMap(const std::string& petId, const Temper& temper, std::vector<MemoryOp> ops = {}, bool chosen = false)
    {
        // The temper entries come first; petId, petMemoryOps and petChosen are instructions to the
        // write and do not end up in the record.
        ValueMap map = temper.toMap();
        map.set("petId", petId);
        map.set("petBrain", PetBrain {}.toJson());
        if (!ops.empty())
            map.set("petMemoryOps", MemoryOp::encodeList(ops));
        map.set("petChosen", chosen);
        return map;
    }

    // A missing memory and an undecodable one both come back as an empty PetMemory, so a count of
    // 0 from here does not tell which it was.
    PetMemory storedMemory(const std::string& petId) const
    {
        // Held in a local because text is a pointer obtained from it.
        const ValueMap record = m_file->read(petId);
        const std::string* text = record["petMemory"].asText();
        return text ? PetMemory::decode(*text).value_or(PetMemory {}) : PetMemory {};
    }

    // Keeps the order in which the record iterates, which is what the round trip test compares.
    std::vector<std::string> storedKeys(const std::string& petId) const
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : m_file->read(petId))
            keys.push_back(key);
        return keys;
    }

    // Members are destroyed in reverse order: the file goes before the store and clock it was
    // built from, and the database closes before its directory is deleted.
    QTemporaryDir m_dir;
    test::FakeClock m_clock { baseMs };
    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<TemperFile> m_file;
};

TEST_F(TemperFileTest, KeyIsThePrefixAndTheHexOfTheUtf8Bytes)
{
    struct Case {
        const char* petId;
        const char* key;
    };
    // Each byte becomes two lower-case hex digits, so the accented letter gives c3a9 and a newline
    // keeps its leading zero as 0a. An empty id leaves just the prefix.
    const Case cases[] = {
        { "cartoon", "QorvanelleTemper_pet_636172746f6f6e" },
        { "caf\xc3\xa9", "QorvanelleTemper_pet_636166c3a9" },
        { "\n", "QorvanelleTemper_pet_0a" },
        { "", "QorvanelleTemper_pet_" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemperFile::keyFor(c.petId), c.key);
}

TEST_F(TemperFileTest, FullRecordRoundTripsInItsKeyOrder)
{
    Temper temper;
    temper.energy = 1.0;
    temper.bond = 0.5;
    temper.night = 0.25;
    temper.atMs = baseMs;
    temper.favourite = EyeGesture::giggle;
    temper.favouriteScore = 3.0;
    temper.keepsakes = 5;
    temper.streakDays = 4;
    ASSERT_TRUE(m_file->write(writerMap("cartoon", temper, { { indexOf(Moment::stroke), baseMs, 1.0 } }, true)));
    ASSERT_TRUE(m_file->writeTricks("cartoon", Tricks { .learned = { "hop" } }.encode()));
    // This third write carries no operations, no tricks and a false chosen flag. The memory, the
    // tricks and chosenAt from the first two calls must all survive it, so false means "nothing to
    // say" and does not release the pet.
    ASSERT_TRUE(m_file->write(writerMap("cartoon", temper)));

    // The order is part of the stored format: temper entries, then brain, memory and tricks. The
    // test of damaged records relies on petTricks being last.
    const std::vector<std::string> keys {
        "temperBorn", "temperNight", "temperKeepsakes", "temperWishMet", "temperVisitDay", "temperStreak",
        "temperVisitAt", "temperEnergy", "temperBond", "temperMischief", "temperSpark", "temperAt", "temperSeen",
        "temperTouched", "temperFavourite", "temperFavouriteScore", "temperRareAt", "petBrain", "petMemory", "petTricks"
    };
    EXPECT_EQ(storedKeys("cartoon"), keys);

    const std::string text = *m_prefs->getText(TemperFile::keyFor("cartoon"));
    // A whole-numbered double must keep its ".0" in the text, or it would read back as an integer.
    EXPECT_NE(text.find(R"("temperEnergy":1.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("temperFavourite":"giggle")"), std::string::npos);

    // A fresh store over the same file reads the same record.
    auto reopened = PrefsStore::open(m_prefs->path());
    ASSERT_TRUE(reopened);
    const ValueMap record = TemperFile(**reopened, m_clock).read("cartoon");
    Temper expected = temper;
    EXPECT_EQ(Temper::fromMap(record), expected);
    // The reverse case: times are integers and must not come back as doubles.
    EXPECT_TRUE(record["temperBorn"].isInt());
    EXPECT_EQ(Tricks::learnedOf(*record["petTricks"].asText()), std::vector<std::string> { "hop" });
    const PetMemory memory = storedMemory("cartoon");
    EXPECT_EQ(memory.count(Moment::stroke, localDayOf(baseMs)), 1);
    EXPECT_EQ(memory.chosenAt, baseMs);
}

TEST_F(TemperFileTest, MemoryOnlyWhenThereIsSomethingToRemember)
{
    // No operation and no choice means there is no memory to keep, so the entry is left out
    // instead of being stored empty.
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {})));
    const ValueMap record = m_file->read("pip");
    EXPECT_FALSE(record.contains("petMemory"));
    EXPECT_FALSE(record.contains("petId"));
    EXPECT_FALSE(record.contains("petChosen"));
    EXPECT_FALSE(record.contains("petMemoryOps"));

    // A map without a pet id writes the default pet.
    ValueMap anonymous = writerMap("x", Temper {});
    anonymous.remove("petId");
    ASSERT_TRUE(m_file->write(anonymous));
    // The default pet is the one with the id "cartoon", which had no record in this test until
    // now.
    EXPECT_FALSE(m_file->read("cartoon").isEmpty());
}

// Only a writer that knows the clock is right takes back what the stored memory was
// stamped with ahead of it; the flag itself is not stored.
TEST_F(TemperFileTest, StampsAheadAreTakenBackOnlyWhenTheClockIsKnownRight)
{
    // Ten years of 365 days ahead, standing for a device clock that was wrong when the first write
    // was made.
    const std::int64_t ahead = baseMs + 3650 * test::dayMs;
    m_clock.set(ahead);
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, { { indexOf(Moment::stroke), ahead, 1.0 } }, true)));
    m_clock.set(baseMs + test::hourMs);
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, {}, true)));
    // The clock now reads earlier than the stamp, but without petClockRight the write cannot tell
    // which of the two is wrong, so the stamp stays.
    EXPECT_EQ(storedMemory("pip").seenAt, ahead);

    ValueMap right = writerMap("pip", Temper {}, {}, true);
    right.set("petClockRight", true);
    ASSERT_TRUE(m_file->write(right));
    const PetMemory memory = storedMemory("pip");
    EXPECT_EQ(memory.seenAt, baseMs + test::hourMs);
    EXPECT_EQ(memory.lastTimeOf(Moment::stroke), baseMs + test::hourMs);
    EXPECT_EQ(memory.atMs, baseMs + test::hourMs);
    // The counter is pulled back to the present like the other stamps and then still has to rise
    // by one for this write.
    EXPECT_EQ(memory.writes, baseMs + test::hourMs + 1);
    EXPECT_FALSE(m_file->read("pip").contains("petClockRight"));
}

TEST_F(TemperFileTest, ReleaseAmongTheOperationsKeepsThePetUnchosen)
{
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, {}, true)));
    EXPECT_EQ(storedMemory("pip").chosenAt, baseMs);
    m_clock.advance(test::dayMs);
    // The release lies 1,000 ms after the choice, though the write comes a day later with the
    // chosen flag still set. The release must win over the flag, and the time lived ends at the
    // operation's own stamp: 1,000 ms, not a day.
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, { { MemoryOp::releasedMoment, baseMs + 1000, 1.0 } }, true)));
    const PetMemory memory = storedMemory("pip");
    EXPECT_EQ(memory.chosenAt, 0);
    EXPECT_EQ(memory.livedMs, 1000);
}

TEST_F(TemperFileTest, OperationsApplyEarliestFirstAndTheWriteCounterRises)
{
    // Sent latest first on purpose: the tap is 500 ms after the hold, yet the hold must come first
    // in the log.
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, { { indexOf(Moment::tap), baseMs + 500, 1.0 }, { indexOf(Moment::hold), baseMs, 1.0 } })));
    PetMemory memory = storedMemory("pip");
    ASSERT_EQ(memory.log.size(), 2u);
    EXPECT_EQ(memory.log[0].moment, indexOf(Moment::hold));
    EXPECT_EQ(memory.writes, baseMs);

    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {}, { { indexOf(Moment::tap), baseMs + 600, 1.0 } })));
    // The clock has not moved since the last write, so the counter goes one past its old value to
    // stay strictly rising.
    EXPECT_EQ(storedMemory("pip").writes, baseMs + 1);
    m_clock.advance(5'000);
    ASSERT_TRUE(m_file->write(writerMap("pip", Temper {})));
    // Once the clock is ahead of the counter, the counter takes the clock's time. This holds even
    // for a write without operations, as a memory is already stored.
    EXPECT_EQ(storedMemory("pip").writes, baseMs + 5'000);
}

TEST_F(TemperFileTest, KeepsakesAreOredAndTricksKept)
{
    Temper first;
    first.keepsakes = 5;
    ASSERT_TRUE(m_file->write(writerMap("gem", first)));
    ASSERT_TRUE(m_file->writeTricks("gem", R"({"learned":["spin"]})"));
    Temper second;
    second.keepsakes = 2;
    // 5 and 2 have no bit in common, so the union is 7. Repeating the write shows that it is a
    // union and not a sum, which would have reached 11.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_file->write(writerMap("gem", second)));
    const ValueMap record = m_file->read("gem");
    EXPECT_EQ(record["temperKeepsakes"].intOr(0), 7);
    // The tricks text is handed through unchanged, byte for byte.
    EXPECT_EQ(record["petTricks"].textOr(""), R"({"learned":["spin"]})");
}

TEST_F(TemperFileTest, TricksAloneCreateARecord)
{
    ASSERT_TRUE(m_file->writeTricks("boo", "{}"));
    // Writing tricks must not invent temper entries for a pet that has none yet.
    EXPECT_EQ(storedKeys("boo"), std::vector<std::string> { "petTricks" });
}

TEST_F(TemperFileTest, DamagedStoredTextsAndOperationsLoseOnlyThemselves)
{
    ASSERT_TRUE(m_prefs->put(TemperFile::keyFor("boo"), PrefValue(std::string("[not an object]"))));
    EXPECT_TRUE(m_file->read("boo").isEmpty());
    ASSERT_TRUE(m_prefs->put(TemperFile::keyFor("mochi"), PrefValue(std::int64_t { 3 })));
    EXPECT_TRUE(m_file->read("mochi").isEmpty());
    // Nesting that would exhaust the stack of the value conversion is refused as unreadable.
    const std::string deep = R"({"temperBond":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}";
    ASSERT_TRUE(m_prefs->put(TemperFile::keyFor("kiwi"), PrefValue(deep)));
    EXPECT_TRUE(m_file->read("kiwi").isEmpty());

    ValueMap map = writerMap("boo", Temper {});
    // Four entries, two usable: "junk" and the entry without a time are skipped one by one, and
    // the last, which lacks a value, gets 1.0. The first time equals baseMs.
    map.set("petMemoryOps", R"([[0,1699963200000,1.0],"junk",[1],[2,1699963200001]])");
    ASSERT_TRUE(m_file->write(map));
    const PetMemory memory = storedMemory("boo");
    ASSERT_EQ(memory.log.size(), 2u);
    EXPECT_EQ(memory.log[1], (MemoryOp { 2, baseMs + 1, 1.0 }));

    ValueMap garbled = writerMap("boo", Temper {});
    // Here the list as a whole cannot be parsed, so there is nothing to apply; the write still
    // succeeds and the two logged moments stay.
    garbled.set("petMemoryOps", "{{{");
    ASSERT_TRUE(m_file->write(garbled));
    EXPECT_EQ(storedMemory("boo").log.size(), 2u);
}

// A record that cannot be read whole is kept aside, said once, and the pet goes on with
// what could be read: a write never replaces it with a newborn's.
TEST_F(TemperFileTest, ADamagedRecordIsKeptAsideBeforeAWriteReplacesIt)
{
    Temper grown;
    grown.bond = 0.7;
    // An age that a newborn cannot have, so a record replaced by defaults shows at once as bornMs
    // 0.
    grown.bornMs = baseMs - 100 * test::dayMs;
    grown.atMs = baseMs;
    grown.keepsakes = 6;
    ASSERT_TRUE(m_file->write(writerMap("kiwi", grown, { { indexOf(Moment::stroke), baseMs, 1.0 } })));
    ASSERT_TRUE(m_file->writeTricks("kiwi", Tricks { .learned = { "hop" } }.encode()));
    const std::string whole = *m_prefs->getText(TemperFile::keyFor("kiwi"));
    ValueMap badMemory = m_file->read("kiwi");
    // Only the inner text is cut short. The record around it stays valid JSON, so the damage shows
    // only when the memory itself is decoded.
    badMemory.set("petMemory", "{\"lg\":[[1,");

    struct Case {
        const char* name;
        PrefValue stored;
        bool temperKept; // what reads on from the damaged record
        bool memoryKept;
    };
    // The first cut falls four characters after the petTricks key, inside its value. All other
    // entries come before it and can still be read. The last two cases leave nothing to read on
    // from.
    const Case cases[] = {
        { "cut off in its tricks", whole.substr(0, whole.find("\"petTricks\"") + 15), true, true },
        { "a memory unreadable as a whole", jsonFromValue(Value(badMemory)).dump(), true, false },
        { "no object", std::string("[1, 2]"), false, false },
        { "no text", std::int64_t { 3 }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored past the file object, since its own write would never produce such a record.
        ASSERT_TRUE(m_prefs->put(TemperFile::keyFor("kiwi"), c.stored));
        const test::LogCapture log;
        const ValueMap record = m_file->load("kiwi");
        EXPECT_EQ(Temper::fromMap(record).bornMs, c.temperKept ? grown.bornMs : 0);
        EXPECT_EQ(log.countContaining("is damaged"), 1u);
        ASSERT_TRUE(m_file->write(writerMap("kiwi", Temper::fromMap(record))));
        ASSERT_TRUE(m_file->write(writerMap("kiwi", Temper::fromMap(record))));
        // The load has reported the damage already, so neither write reports it again. The next
        // case uses the same pet and is reported anew, so the limit is per damaged record, not per
        // pet.
        EXPECT_EQ(log.countContaining("is damaged"), 1u);

        std::vector<std::string> kept;
        for (const std::string& key : m_prefs->keys()) {
            if (key.starts_with(TemperFile::damagedKeyFor("kiwi")))
                kept.push_back(key);
        }
        // One copy after two writes: the second finds a sound record and keeps nothing aside.
        ASSERT_EQ(kept.size(), 1u);
        // The copy is the stored value itself, with its type, so even the integer of the last case
        // comes back as an integer.
        EXPECT_EQ(m_prefs->get(kept[0]), c.stored);
        // Cleared so that the next case counts its own copy alone.
        EXPECT_TRUE(m_prefs->remove(kept[0]));
        EXPECT_EQ(Temper::fromMap(m_file->read("kiwi")).bond, c.temperKept ? grown.bond : 0.0);
        // The writes above sent no operations, so a count of 1 can only come from memory saved out
        // of the damaged record.
        EXPECT_EQ(storedMemory("kiwi").count(Moment::stroke, localDayOf(baseMs)), c.memoryKept ? 1 : 0);
    }
}

// Two stores of one pet (say, before and after a relaunch) each send only their own
// operations; the stored memory receives all of them.
TEST_F(TemperFileTest, TwoWritersWithInterleavedOperationsMerge)
{
    const MemoryOp a1 { indexOf(Moment::tap), baseMs, 1.0 };
    const MemoryOp b1 { indexOf(Moment::stroke), baseMs + 100, 1.0 };
    const MemoryOp a2 { indexOf(Moment::thrown), baseMs + 200, 1.0 };
    const MemoryOp b2 { indexOf(Moment::keepsake), baseMs + 300, 4.0 };
    Temper writerA;
    writerA.bond = 0.2;
    writerA.keepsakes = 1;
    Temper writerB;
    writerB.bond = 0.3;
    writerB.keepsakes = 4;

    ASSERT_TRUE(m_file->write(writerMap("dino", writerA, { a1 })));
    ASSERT_TRUE(m_file->write(writerMap("dino", writerB, { b1 })));
    ASSERT_TRUE(m_file->writeTricks("dino", R"({"learned":["wave"]})"));
    // Writer A knows nothing of b1 or of the tricks written since its last write; sending only a2
    // must leave both in place.
    ASSERT_TRUE(m_file->write(writerMap("dino", writerA, { a2 })));
    ASSERT_TRUE(m_file->write(writerMap("dino", writerB, { b2 })));

    const PetMemory memory = storedMemory("dino");
    EXPECT_EQ(memory.log, (std::vector<MemoryOp> { a1, b1, a2, b2 }));
    const std::int64_t day = localDayOf(baseMs);
    EXPECT_EQ(memory.count(Moment::tap, day), 1);
    EXPECT_EQ(memory.count(Moment::stroke, day), 1);
    EXPECT_EQ(memory.count(Moment::thrown, day), 1);
    ASSERT_FALSE(memory.notes.empty());
    // The keepsake's value, 4.0 in the operation, is kept in the note as the integer 4.
    EXPECT_EQ(memory.notes.back(), (MemoryNote { baseMs + 300, indexOf(Moment::keepsake), 4 }));
    // Four writes at one clock time give baseMs and three steps of one; writing the tricks does
    // not count.
    EXPECT_EQ(memory.writes, baseMs + 3);

    const ValueMap record = m_file->read("dino");
    // The last writer wins the temper values; keepsakes and tricks survive every write.
    EXPECT_DOUBLE_EQ(record["temperBond"].numberOr(0), 0.3);
    // The union of 1 and 4, although writer B, which wrote last, sent only 4.
    EXPECT_EQ(record["temperKeepsakes"].intOr(0), 5);
    EXPECT_EQ(Tricks::learnedOf(record["petTricks"].textOr("")), std::vector<std::string> { "wave" });
}

}
}
