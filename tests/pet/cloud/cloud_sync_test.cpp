#include "tests/pet/cloud/cloud_device.h"
#include "tests/pet/cloud/pet_records.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_server.h"

#include "pet/cloud/sync_bounds.h"
#include "pet/core/clock_slack.h"
#include "pet/mind/temper_store.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

constexpr std::int64_t t = 1'700'000'000'000;

class CloudSync : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()) << m_server.errors(); }
    void TearDown() override { TemperStore::resetForTests(); }

    PemmoServer m_server;
};

// Two data folders signed in to one server merge one pet both ways.
TEST_F(CloudSync, TwoDevicesMergeAPetBothWays)
{
    CloudDevice home(m_server, "kai@example.test");
    CloudDevice work(m_server, "kai@example.test");
    ASSERT_EQ(home.signIn(), std::nullopt);
    ASSERT_EQ(work.signIn(), std::nullopt);
    storePet(home.prefs(), "cartoon", { { 0, t + 1000 } }, t + 500, 0b0101, { { "milestones", "7,30" } });
    storePet(work.prefs(), "cartoon", { { 1, t + 2000 } }, t, 0b0011, { { "milestones", "30,100,x" } });
    ASSERT_EQ(home.backUp(), std::nullopt);
    ASSERT_EQ(work.backUp(), std::nullopt);

    const int before = work.cloud().synced();
    ASSERT_EQ(work.sync(), std::nullopt);
    ASSERT_EQ(home.sync(), std::nullopt);
    EXPECT_EQ(work.cloud().synced(), before + 1);

    // Both moments counted on both devices, as if each had lived through both.
    const PetMemory both = memoryThrough("cartoon", { { 0, t + 1000 }, { 1, t + 2000 } });
    for (CloudDevice* device : { &home, &work }) {
        const auto memory = memoryOf(device->prefs(), "cartoon");
        ASSERT_TRUE(memory.has_value());
        EXPECT_EQ(memory->days, both.days);
        EXPECT_EQ(memory->lastAt.size(), both.lastAt.size());
        const Json record = recordOf(device->prefs(), "cartoon");
        EXPECT_EQ(record["temperKeepsakes"], 0b0111);
        EXPECT_EQ(record["temperBorn"], t) << "the earliest birth wins";
        EXPECT_EQ(device->prefs().getText("deskMilestones:cartoon"), "7,30,100");
    }
    // Each device logs only its own moments, so nothing travels back and forth for ever.
    EXPECT_EQ(memoryOf(work.prefs(), "cartoon")->log.size(), 1u);
    EXPECT_EQ(work.prefs().getInt("cloud.cur." + home.cloud().deviceId() + ".cartoon"), t + 1000);
}

TEST_F(CloudSync, APetOnlyElsewhereIsCopiedInAndEachOperationTakenOnce)
{
    CloudDevice home(m_server, "lee@example.test");
    CloudDevice work(m_server, "lee@example.test");
    ASSERT_EQ(home.signIn(), std::nullopt);
    ASSERT_EQ(work.signIn(), std::nullopt);
    storePet(home.prefs(), "googly", { { 3, t + 100 }, { 4, t + 900 } }, t, 0, { { "milestones", "7" } });
    storePet(work.prefs(), "cartoon", { { 0, t } });
    ASSERT_EQ(home.backUp(), std::nullopt);
    home.prefs().put("cloud.chosen", std::string("googly"));
    home.prefs().put("cloud.chosenAt", t + 50);
    ASSERT_EQ(home.backUp(), std::nullopt);

    ASSERT_EQ(work.sync(), std::nullopt);
    EXPECT_EQ(work.prefs().getText("deskMilestones:googly"), "7");
    EXPECT_EQ(work.prefs().getInt("cloud.cur." + home.cloud().deviceId() + ".googly"), t + 900);
    EXPECT_EQ(work.styleId(), "googly") << "the other device chose later";
    EXPECT_EQ(work.prefs().getInt("cloud.chosenAt"), t + 50);

    // A second sync finds nothing new: the same copy changes nothing.
    const std::string stored = work.prefs().getText(TemperFile::keyFor("googly")).value_or("");
    const int synced = work.cloud().synced();
    ASSERT_EQ(work.sync(), std::nullopt);
    const auto again = memoryOf(work.prefs(), "googly");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->days, memoryOf(home.prefs(), "googly")->days) << "each operation counted once";
    EXPECT_EQ(work.cloud().synced(), synced + 1) << "the pet is taken in again, with no operation in it";
    EXPECT_EQ(again->log, memoryOf(home.prefs(), "googly")->log) << "no operation replayed twice into the log";
    EXPECT_NE(stored, "");
}

// The live store of the merged pet reloads at once, so its next flush keeps what came in.
TEST_F(CloudSync, TheLiveStoreReloadsTheMergedPetBeforeItFlushes)
{
    CloudDevice home(m_server, "mo@example.test");
    CloudDevice work(m_server, "mo@example.test");
    ASSERT_EQ(home.signIn(), std::nullopt);
    ASSERT_EQ(work.signIn(), std::nullopt);
    storePet(home.prefs(), "cartoon", { { 0, t + 1000 } }, t - 5000, 0b1000);
    storePet(work.prefs(), "cartoon", { { 1, t + 2000 } }, t, 0b0001);
    ASSERT_EQ(home.backUp(), std::nullopt);

    TemperStore::resetForTests();
    TemperFile file(work.prefs(), SystemClock::instance());
    TemperStore::setFile(&file);
    TemperStore::activate("cartoon");
    TemperStore::instance().load(true);
    ASSERT_TRUE(TemperStore::instance().isLoaded());

    ASSERT_EQ(work.sync(), std::nullopt);
    const PetMemory both = memoryThrough("cartoon", { { 0, t + 1000 }, { 1, t + 2000 } });
    EXPECT_EQ(TemperStore::instance().memory().days, both.days) << "the live store holds the merged memory";
    TemperStore::instance().flush();
    const Json record = recordOf(work.prefs(), "cartoon");
    EXPECT_EQ(record["temperBorn"], t - 5000);
    EXPECT_EQ(record["temperKeepsakes"].get<std::int64_t>() & 0b1001, 0b1001);
    EXPECT_EQ(memoryOf(work.prefs(), "cartoon")->days, both.days);
}

// Operations of one moment, a millisecond apart from `fromMs` on.
std::vector<MemoryOp> run(Moment moment, std::int64_t fromMs, int count)
{
    std::vector<MemoryOp> ops;
    for (int i = 0; i < count; ++i)
        ops.push_back({ indexOf(moment), fromMs + i, 1.0 });
    return ops;
}

// Another device's copy of a pet that no pet could have lived is refused whole, with one
// line in the log: this computer's records of the pet stay as they were.
TEST_F(CloudSync, ACopyNoPetCouldHaveLivedIsRefusedWhole)
{
    CloudDevice home(m_server, "uma@example.test");
    CloudDevice work(m_server, "uma@example.test");
    ASSERT_EQ(home.signIn(), std::nullopt);
    ASSERT_EQ(work.signIn(), std::nullopt);
    const std::int64_t now = SystemClock::instance().nowMs();
    constexpr std::int64_t year = 365 * 86'400'000LL;

    // The only day of this computer's cartoon: 30 strokes; a busy day of its minimal.
    storePet(work.prefs(), "cartoon", run(Moment::stroke, now - 60'000, 30));
    storePet(work.prefs(), "minimal", run(Moment::tap, t - 3'000, 2'500));
    // Strokes dated 31 years ahead.
    storePet(home.prefs(), "cartoon", run(Moment::stroke, now + 31 * year, 3));
    // More than one day of a pet holds, with this computer's moments of that day.
    storePet(home.prefs(), "minimal", run(Moment::stroke, t, 2'600));
    // More operations than a pet logs.
    PetMemory crowded;
    crowded.log = run(Moment::stroke, t, static_cast<int>(PetMemory::maxLog) + 1);
    storeMemory(home.prefs(), "googly", crowded);
    // An id the pet never makes.
    storePet(home.prefs(), "custom:..", run(Moment::tap, t, 1));
    ASSERT_EQ(home.backUp(), std::nullopt);

    const auto storedText = [&work](const char* petId) { return work.prefs().getText(TemperFile::keyFor(petId)); };
    const auto cartoon = storedText("cartoon");
    const auto minimal = storedText("minimal");
    const LogCapture log;
    ASSERT_EQ(work.sync(), std::nullopt);

    EXPECT_EQ(storedText("cartoon"), cartoon);
    EXPECT_EQ(storedText("minimal"), minimal);
    EXPECT_EQ(storedText("googly"), std::nullopt);
    EXPECT_EQ(storedText("custom:.."), std::nullopt);
    for (const char* petId : { "cartoon", "minimal", "googly" }) {
        EXPECT_EQ(work.prefs().getInt("cloud.cur." + home.cloud().deviceId() + "." + petId), std::nullopt) << petId;
        EXPECT_EQ(log.countContaining(std::string("sync: refused pet ") + petId + " "), 1u) << petId;
    }
    EXPECT_EQ(log.countContaining("sync: refused a pet of device"), 1u);
    EXPECT_EQ(memoryOf(work.prefs(), "cartoon")->count(Moment::stroke, PetMemory::localDay(now)), 30);
}

// Strokes over all the days a memory counts.
std::int64_t strokesIn(const PetMemory& memory)
{
    std::int64_t strokes = 0;
    for (const auto& [day, counts] : memory.days)
        strokes += memory.count(Moment::stroke, day);
    return strokes;
}

// A computer whose clock ran ahead lived with its pet then. While it is ahead, the other
// devices keep its copy out; once it is right again, that computer takes back what its clock
// stamped ahead, in its own records too, and the others take its pet in, into a pet they
// have or whole.
TEST_F(CloudSync, APetLivedOnAClockAheadIsTakenInOnceThatClockIsRight)
{
    constexpr std::int64_t dayMs = 86'400'000;
    const std::int64_t now = SystemClock::instance().nowMs();
    FakeClock homeClock(now);
    homeClock.setWrongBy(40 * dayMs);
    CloudDevice home(m_server, "ada@example.test", homeClock);
    CloudDevice work(m_server, "ada@example.test");
    CloudDevice laptop(m_server, "ada@example.test");
    for (CloudDevice* device : { &home, &work, &laptop })
        ASSERT_EQ(device->signIn(), std::nullopt);
    storePet(work.prefs(), "cartoon", run(Moment::stroke, now - 60'000, 3));

    TemperStore::resetForTests();
    TemperFile file(home.prefs(), homeClock);
    TemperStore::setFile(&file);
    TemperStore::setClock(homeClock);
    TemperStore::activate("cartoon");
    TemperStore& pet = TemperStore::instance();
    pet.load(true);
    ASSERT_TRUE(pet.isLoaded());
    for (int i = 0; i < 5; ++i)
        pet.remember(Moment::stroke);
    pet.flush();
    ASSERT_EQ(home.backUp(), std::nullopt);
    {
        const LogCapture log;
        ASSERT_EQ(work.sync(), std::nullopt);
        EXPECT_EQ(log.countContaining("sync: refused pet cartoon "), 1u);
        EXPECT_EQ(strokesIn(*memoryOf(work.prefs(), "cartoon")), 3);
    }

    homeClock.setWrongBy(0);
    pet.takeBackFuture();
    pet.flush();
    ASSERT_EQ(home.backUp(), std::nullopt);
    const std::int64_t horizon = homeClock.nowMs() + clockSlackMs;
    const std::optional<PetMemory> kept = memoryOf(home.prefs(), "cartoon");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(strokesIn(*kept), 5);
    EXPECT_LE(kept->days.rbegin()->first, PetMemory::localDay(horizon));
    for (const MemoryOp& op : kept->log)
        EXPECT_LE(op.atMs, horizon);
    EXPECT_LE(recordOf(home.prefs(), "cartoon")["temperBorn"].get<std::int64_t>(), horizon);

    const LogCapture log;
    ASSERT_EQ(work.sync(), std::nullopt);
    ASSERT_EQ(laptop.sync(), std::nullopt);
    EXPECT_EQ(log.countContaining("sync: refused"), 0u);
    EXPECT_EQ(strokesIn(*memoryOf(work.prefs(), "cartoon")), 3 + 5);
    const std::optional<PetMemory> whole = memoryOf(laptop.prefs(), "cartoon");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(strokesIn(*whole), 5);
}

// The devices of an account are read as far as a person has them, and none whose id
// would change the address of the next request.
TEST_F(CloudSync, ReadsNoMoreDevicesThanAPersonHas)
{
    LoopbackServer store;
    Json devices = Json::array();
    const std::string root = "projects/pemmo-test/databases/(default)/documents/users/u/devices/";
    devices.push_back({ { "name", root + "x?pageSize=1" } });
    for (int i = 0; i < 1'000; ++i)
        devices.push_back({ { "name", root + "d" + std::to_string(i) } });
    store.setScript([&devices](const ReceivedRequest& request) {
        return ScriptedReply::json(request.path.ends_with("/devices") ? Json { { "documents", devices } }.dump() : "{}");
    });
    CloudDevice device(m_server, "ivo@example.test", SystemClock::instance(), cloudhttp::defaultLimits(), store.baseUrl());
    ASSERT_EQ(device.signIn(), std::nullopt);
    ASSERT_EQ(device.sync(), std::nullopt);
    const auto requests = store.requests();
    EXPECT_EQ(requests.size(), 1 + syncbounds::mostDevices);
    for (const ReceivedRequest& request : requests)
        EXPECT_TRUE(request.path.ends_with("/devices") || request.path.ends_with("/pets")) << request.target;
}

TEST_F(CloudSync, ARequestThatNeverAnswersTimesOutAndTheNextSyncRuns)
{
    LoopbackServer store;
    ScriptedReply silent;
    silent.neverFinishHead = true;
    store.enqueue(silent);
    store.setFallback(ScriptedReply::json("{}"));
    HttpLimits limits = cloudhttp::defaultLimits();
    limits.connectMs = 500;
    limits.headMs = 500;
    limits.bodyMs = 500;
    CloudDevice device(m_server, "nia@example.test", SystemClock::instance(), limits, store.baseUrl());
    ASSERT_EQ(device.signIn(), std::nullopt);

    const auto first = device.sync();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rfind("Sync did not go through. ", 0), 0u) << *first;
    EXPECT_EQ(device.sync(), std::nullopt);
    EXPECT_EQ(store.requestCount(), 2u);
}

TEST_F(CloudSync, ResumingSyncsOnlyWhenTheLastIsTwoMinutesOld)
{
    LoopbackServer store;
    store.setFallback(ScriptedReply::json("{}"));
    FakeClock clock(SystemClock::instance().nowMs());
    CloudDevice device(m_server, "ora@example.test", clock, cloudhttp::defaultLimits(), store.baseUrl());
    ASSERT_EQ(device.signIn(), std::nullopt);
    ASSERT_EQ(device.sync(), std::nullopt);
    ASSERT_EQ(store.requestCount(), 1u);

    clock.advance(100'000);
    device.cloud().resumed();
    spinEvents(100);
    EXPECT_EQ(store.requestCount(), 1u);
    clock.advance(30'000);
    device.cloud().resumed();
    EXPECT_TRUE(waitUntil([&] { return store.requestCount() == 2u; }));
}

}
}
