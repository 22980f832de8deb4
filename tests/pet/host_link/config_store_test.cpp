/*
 * Checks that ConfigStore saves and reads settings through the installed WidgetBridge while that
 * works, and turns to the EnginePrefs store once the bridge answers that it is missing. The
 * verdict, the installed bridge and the held writes are shared state, so tests that try several
 * bridges call ConfigStore::reset before installing the next one. Answers come through the event
 * loop, and the fixture's helpers wait for them. The number of commits in the store's log shows
 * whether writes were grouped.
 */
#include "pet/host_link/config_store.h"

#include "pet/host_link/widget_bridge.h"
#include "tests/support/event_loop.h"
#include "tests/support/temp_engine_prefs.h"
#include "tests/support/wal_commits.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

// A widget bridge that answers every call with one outcome and counts the calls.
class FakeWidgetBridge final : public WidgetBridge {
public:
    explicit FakeWidgetBridge(Result<Value> outcome)
        : m_outcome(std::move(outcome))
    {
    }

    void saveValue(const std::string&, const Value&, Done done) override { answer(std::move(done)); }
    void readValue(const std::string&, const Value& defaultValue, Done done) override
    {
        ++calls;
        // A working bridge answers the default for a key it does not have.
        Result<Value> outcome = m_outcome ? Result<Value>(defaultValue) : m_outcome;
        // The lambda owns its copies, since it runs after this call has returned and its locals
        // are gone.
        postLater([done = std::move(done), outcome] { done(outcome); });
    }
    void reloadWidgets(const std::string&, Done done) override { answer(std::move(done)); }

    int calls = 0;

private:
    void answer(Done done)
    {
        ++calls;
        postLater([done = std::move(done), outcome = m_outcome] { done(outcome); });
    }

    Result<Value> m_outcome;
};

class ConfigStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefs.isReady());
    }

    static Result<Value> get(const std::string& key, const Value& defaultValue = {})
    {
        // Runs the asynchronous call and waits for its reply. The last argument is a failure, so
        // that a reply that never comes cannot pass for success.
        return test::awaitReply<Result<Value>>([&](auto reply) { ConfigStore::get(key, defaultValue, reply); },
            Result<Value>::failed("test", "no answer"));
    }

    static ConfigStore::PutFailures putAll(const ValueMap& entries)
    {
        // An empty list means success here, so the result for a reply that never comes has to hold
        // one entry.
        return test::awaitReply<ConfigStore::PutFailures>([&](auto reply) { ConfigStore::putAll(entries, reply); },
            { { "", Failure { "test", "no answer" } } });
    }

    int commits() const { return test::walCommits(m_prefs.store().path()); }

    static std::optional<Failure> put(const std::string& key, const Value& value)
    {
        return test::awaitReply<std::optional<Failure>>([&](auto reply) { ConfigStore::put(key, value, reply); },
            Failure { "test", "no answer" });
    }

    test::TempEnginePrefs m_prefs;
};

TEST_F(ConfigStoreTest, WithoutABridgeAMissingKeyIsNullWhateverTheDefault)
{
    FakeWidgetBridge missing(Result<Value>::failed(WidgetBridge::missingCode, "no bridge"));
    WidgetBridge::install(&missing);

    const Result<Value> first = get("weatherTempC", 0);
    ASSERT_TRUE(first.isOk());
    EXPECT_TRUE(first->isNull());
    EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::missing);

    // One call has settled that the bridge is missing, so this read and the put after it go
    // straight to the preferences.
    const Result<Value> second = get("weatherTempC", 0);
    ASSERT_TRUE(second.isOk());
    EXPECT_TRUE(second->isNull());
    EXPECT_EQ(put("petName", "Pip"), std::nullopt);
    EXPECT_EQ(missing.calls, 1) << "the bridge is not tried again in this run";
}

TEST_F(ConfigStoreTest, TheBuiltInBridgeIsMissing)
{
    EXPECT_EQ(put("sounds", true), std::nullopt);
    EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::missing);
    EXPECT_EQ(EnginePrefs::store()->getBool("sounds"), true);
}

TEST_F(ConfigStoreTest, OnlyFailuresThatMeanNoBridgeSwitchToThePreferences)
{
    struct Case {
        Failure failure;
        bool meansMissing;
    };
    // The code alone decides for missing and -7. Under the code error the message decides: the one
    // naming AppGroupId counts as no bridge, a full disk does not. With -8, the words app group
    // are not enough.
    const Case cases[] = {
        { { "missing", "no handler" }, true },
        { { "-7", "" }, true },
        { { "error", "the AppGroupId is not set" }, true },
        { { "error", "disk full" }, false },
        { { "-8", "app group" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.code + " " + c.failure.message);
        // A verdict of missing lasts, so without a reset the next case's bridge would not be
        // asked.
        ConfigStore::reset();
        FakeWidgetBridge bridge(c.failure);
        WidgetBridge::install(&bridge);
        // The stored 1 differs from the default of 5 asked for below, which shows that the value
        // came from the preferences.
        ASSERT_TRUE(EnginePrefs::store()->put("k", PrefValue(std::int64_t { 1 })));

        const Result<Value> value = get("k", 5);
        if (c.meansMissing) {
            ASSERT_TRUE(value.isOk());
            EXPECT_EQ(*value, Value(1));
            EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::missing);
        } else {
            ASSERT_FALSE(value.isOk());
            EXPECT_EQ(value.failure(), c.failure);
            // Another kind of failure settles nothing: the state stays unknown, and the put below
            // reaches the bridge again and gets the same failure.
            EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::unknown);
            EXPECT_EQ(put("k", 2), c.failure);
            EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::unknown);
        }
        // The bridge is a local of this loop, so it has to be uninstalled before it is destroyed.
        WidgetBridge::reset();
    }
}

TEST_F(ConfigStoreTest, AWorkingBridgeAnswersItsDefaultAndKeepsBeingUsed)
{
    FakeWidgetBridge bridge { Value() };
    WidgetBridge::install(&bridge);
    const Result<Value> value = get("weatherTempC", 0);
    ASSERT_TRUE(value.isOk());
    EXPECT_EQ(*value, Value(0));
    EXPECT_EQ(put("weatherTempC", 3.5), std::nullopt);
    EXPECT_EQ(ConfigStore::bridgeState(), ConfigStore::BridgeState::works);
    EXPECT_EQ(bridge.calls, 2);
    EXPECT_FALSE(EnginePrefs::store()->contains("weatherTempC"));
}

TEST_F(ConfigStoreTest, ThePreferencesKeepEachKindOfValue)
{
    struct Case {
        const char* key;
        Value stored;
        Value readBack;
    };
    // A list is kept as its JSON text and reads back as a string, not as a list. The 1.0 has to
    // stay a double and not turn into the integer 1.
    const Case cases[] = {
        { "count", 42, 42 },
        { "scale", 1.0, 1.0 },
        { "sounds", false, false },
        { "petName", "Pip", "Pip" },
        { "list", ValueList { "a", 1 }, "[\"a\", 1]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(put(c.key, c.stored), std::nullopt);
        const Result<Value> value = get(c.key);
        ASSERT_TRUE(value.isOk());
        EXPECT_EQ(*value, c.readBack);
    }
    EXPECT_EQ(EnginePrefs::store()->getDouble("scale"), 1.0);
    EXPECT_EQ(EnginePrefs::store()->getInt("count"), 42);
}

TEST_F(ConfigStoreTest, NullRemovesTheKey)
{
    ASSERT_EQ(put("weatherPlace", "Oslo"), std::nullopt);
    ASSERT_EQ(put("weatherPlace", nullptr), std::nullopt);
    EXPECT_FALSE(EnginePrefs::store()->contains("weatherPlace"));
    const Result<Value> value = get("weatherPlace", "Bergen");
    ASSERT_TRUE(value.isOk());
    EXPECT_TRUE(value->isNull());
}

TEST_F(ConfigStoreTest, StoreFailuresReachTheCallerWithoutLosingTheStoredValue)
{
    ASSERT_EQ(put("scale", 2.0), std::nullopt);
    // The refused NaN must leave the earlier 2.0 in place, neither removing nor replacing it.
    const std::optional<Failure> failure = put("scale", std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, "prefs");
    EXPECT_EQ(EnginePrefs::store()->getDouble("scale"), 2.0);

    // With no store at all, a read fails too, instead of answering null as it would for a missing
    // key.
    EnginePrefs::reset();
    EXPECT_TRUE(put("scale", 1.0).has_value());
    EXPECT_FALSE(get("scale").isOk());
}

TEST_F(ConfigStoreTest, PutAllWritesThePreferencesInOneCommitAndNamesWhatFailed)
{
    ASSERT_EQ(put("weatherPlace", "Oslo"), std::nullopt);
    // Counted after the first put, so that the rise of one belongs to putAll alone. Its bad entry,
    // the infinity, is reported by name and does not stop the other three.
    const int before = commits();
    const ConfigStore::PutFailures failures = putAll({
        { "count", 42 },
        { "scale", std::numeric_limits<double>::infinity() },
        { "weatherPlace", nullptr },
        { "petName", "Pip" },
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, "scale");
    EXPECT_EQ(failures[0].second.code, "prefs");
    EXPECT_EQ(commits(), before + 1);
    const PrefsStore& store = *EnginePrefs::store();
    EXPECT_EQ(store.getInt("count"), 42);
    EXPECT_FALSE(store.contains("scale"));
    EXPECT_FALSE(store.contains("weatherPlace"));
    EXPECT_EQ(store.getText("petName"), "Pip");

    EnginePrefs::reset();
    const ConfigStore::PutFailures unwritten = putAll({ { "count", 1 }, { "sounds", true } });
    ASSERT_EQ(unwritten.size(), 2u);
    EXPECT_EQ(unwritten[1].first, "sounds");
}

// The bridge takes one value a message; once it answers that it is missing, the rest
// go to the preferences at once.
TEST_F(ConfigStoreTest, PutAllGoesThroughTheBridgeOneValueAMessage)
{
    const ValueMap entries { { "count", 1 }, { "sounds", true }, { "petName", "Pip" } };
    FakeWidgetBridge working { Value() };
    WidgetBridge::install(&working);
    EXPECT_TRUE(putAll(entries).empty());
    EXPECT_EQ(working.calls, 3);
    EXPECT_TRUE(EnginePrefs::store()->keys().empty());

    ConfigStore::reset();
    FakeWidgetBridge missing(Result<Value>::failed(WidgetBridge::missingCode, "no bridge"));
    WidgetBridge::install(&missing);
    const int before = commits();
    EXPECT_TRUE(putAll(entries).empty());
    // Only the first value is offered to the bridge. That value is not lost: it joins the other
    // two in one commit, which leaves three keys.
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(EnginePrefs::store()->keys().size(), 3u);

    // A bridge that fails otherwise keeps failing each value, and the store is not used.
    ConfigStore::reset();
    FakeWidgetBridge failing(Failure { "error", "disk full" });
    WidgetBridge::install(&failing);
    const ConfigStore::PutFailures failures = putAll({ { "count", 2 }, { "petName", "Bo" } });
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1], (std::pair<std::string, Failure> { "petName", Failure { "error", "disk full" } }));
    // Still the 1 from the previous step, as a failure such as a full disk must not divert the new
    // 2 to the preferences.
    EXPECT_EQ(EnginePrefs::store()->getInt("count"), 1);
    WidgetBridge::reset();
}

TEST_F(ConfigStoreTest, HeldWritesWaitInTheirOrderAndReadAsWrittenUntilFlushed)
{
    ASSERT_EQ(put("petName", "Pip"), std::nullopt);
    const int before = commits();
    ConfigStore::holdWrites();
    EXPECT_EQ(put("count", 1), std::nullopt);
    EXPECT_TRUE(putAll({ { "count", 2 }, { "sounds", true }, { "petName", nullptr } }).empty());
    EXPECT_EQ(put("sounds", false), std::nullopt);
    // What could never be written still fails at once.
    EXPECT_TRUE(put("scale", std::numeric_limits<double>::quiet_NaN()).has_value());

    const PrefsStore& store = *EnginePrefs::store();
    EXPECT_EQ(commits(), before);
    EXPECT_FALSE(store.contains("count"));
    EXPECT_EQ(store.getText("petName"), "Pip");
    // Reads see the latest held write: count was written as 1 and then 2, sounds as true and then
    // false. petName reads as null because its removal is held, though the store still has Pip.
    const std::pair<const char*, Value> held[] = { { "count", 2 }, { "sounds", false }, { "petName", Value() } };
    for (const auto& [key, value] : held) {
        const Result<Value> read = get(key);
        ASSERT_TRUE(read.isOk()) << key;
        EXPECT_EQ(*read, value) << key;
    }

    ConfigStore::flushWrites();
    // Five held changes to three keys go out in one commit, and for each key the last one wins.
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(store.getInt("count"), 2);
    EXPECT_EQ(store.getBool("sounds"), false);
    EXPECT_FALSE(store.contains("petName"));
    // From then on every write goes to the store at once.
    EXPECT_EQ(put("count", 3), std::nullopt);
    EXPECT_EQ(store.getInt("count"), 3);
}

// A stop may come with no event loop left to run: the flush writes before it returns.
TEST_F(ConfigStoreTest, AFlushWritesTheHeldWritesToTheFileWithoutTheEventLoop)
{
    // This awaited put settles that the bridge is missing while the loop still runs, and leaves a
    // key for the held writes to remove.
    ASSERT_EQ(put("warm", 1), std::nullopt);
    ConfigStore::holdWrites();
    ConfigStore::put("count", 42);
    ConfigStore::putAll({ { "sounds", true }, { "warm", nullptr } });
    ConfigStore::flushWrites();

    // Opens the file a second time, so that the checks read what was written there and not what
    // the live store remembers.
    const Result<std::unique_ptr<PrefsStore>> onDisk = PrefsStore::open(m_prefs.store().path());
    ASSERT_TRUE(onDisk.isOk());
    EXPECT_EQ((*onDisk)->getInt("count"), 42);
    EXPECT_EQ((*onDisk)->getBool("sounds"), true);
    EXPECT_FALSE((*onDisk)->contains("warm"));
}

TEST_F(ConfigStoreTest, AnswersNeverArriveInsideTheCall)
{
    // Settles the bridge first, so that the calls below need only the preferences. Even then the
    // answer has to wait for the event loop, so callers can finish their own work before the
    // callback runs.
    ASSERT_EQ(put("warm", 1), std::nullopt);
    bool answered = false;
    ConfigStore::get("warm", {}, [&](const Result<Value>&) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(test::waitUntil([&] { return answered; }));
    bool allAnswered = false;
    ConfigStore::putAll({ { "warm", 2 } }, [&](const ConfigStore::PutFailures&) { allAnswered = true; });
    EXPECT_FALSE(allAnswered);
    EXPECT_TRUE(test::waitUntil([&] { return allAnswered; }));
}

}
}
