/*
 * Sends settings to the widget bridge or to the preferences store, depending on what the bridge
 * has answered so far. The calls share g_bridgeState: a failure that means there is no bridge sets
 * it to missing, and the operation that met it is repeated against the store. Store writes can
 * pile up in g_held between holdWrites and flushWrites, and store reads look there first. The
 * callers' callbacks are tied to g_run, so those from before a reset are not called.
 */
#include "pet/host_link/config_store.h"

#include "pet/host_link/widget_bridge.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <span>
#include <utility>

namespace pemmo {

namespace {

// Set only by the bridge's answers and by reset; an ordinary bridge error leaves it as it was.
ConfigStore::BridgeState g_bridgeState = ConfigStore::BridgeState::unknown;
// While true, putInPrefs and putAllInPrefs append to g_held instead of touching the store.
bool g_holding = false;
// The writes held back, in their order; a key may come more than once.
std::vector<PrefsStore::Write> g_held;
// Answers belong to the run of the store that was asked: a reset drops those still on their
// way, so what a torn-down run posted cannot reach the next run's bridge or store.
std::uint64_t g_run = 0;

// Wraps a callback so that it runs only in the run it was asked in. The inner lambda takes its
// answer as auto, so one wrapper fits PutDone, PutAllDone and GetDone.
template <typename Done>
Done inThisRun(Done done)
{
    // An empty callback must stay empty: wrapped, it would pass the later checks for a callback
    // and throw when called.
    if (!done)
        return done;
    // The run number is copied now and compared when the answer comes: asked in run 0, answered
    // after a reset made it 1, the answer is dropped.
    return [run = g_run, done = std::move(done)](const auto& answer) {
        if (run == g_run)
            done(answer);
    };
}

Failure noStore()
{
    return { "prefs", "no preferences store is open" };
}

// What the preferences store keeps for a value: nothing (the key removed) for null.
Result<std::optional<PrefValue>> storedForm(const std::string& key, const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::null:
        return std::optional<PrefValue>();
    case Value::Kind::boolean:
        return std::optional<PrefValue>(*value.asBool());
    case Value::Kind::integer:
        return std::optional<PrefValue>(*value.asInt());
    case Value::Kind::real: {
        const double number = *value.asNumber();
        // A non-finite number would not read back as the same value.
        if (!std::isfinite(number))
            return Failure { "prefs", "not a finite number for " + key };
        return std::optional<PrefValue>(number);
    }
    case Value::Kind::text:
        return std::optional<PrefValue>(*value.asText());
    case Value::Kind::bytes:
    case Value::Kind::float32s:
    case Value::Kind::list:
    case Value::Kind::map:
        // These kinds come back from the store as text, not as the kind that was put.
        return std::optional<PrefValue>(value.debugText());
    }
    return std::optional<PrefValue>();
}

std::optional<Failure> putInPrefs(const std::string& key, const Value& value)
{
    PrefsStore* store = EnginePrefs::store();
    if (!store)
        return noStore();
    // Converted before the check for holding, so a value with no stored form is reported at once
    // even while writes wait.
    Result<std::optional<PrefValue>> stored = storedForm(key, value);
    if (!stored)
        return stored.failure();
    // A held write is answered as done; if writing it fails later, only the log of flushWrites
    // tells.
    if (g_holding) {
        g_held.emplace_back(key, std::move(stored).value());
        return std::nullopt;
    }
    if (!store->put(key, *stored))
        return Failure { "prefs", "could not write " + key };
    return std::nullopt;
}

// Every value that has a stored form in one transaction; a failure for each key not written.
ConfigStore::PutFailures putAllInPrefs(std::span<const ValueMap::Entry> entries)
{
    ConfigStore::PutFailures failures;
    PrefsStore* store = EnginePrefs::store();
    if (!store) {
        for (const auto& [key, value] : entries)
            failures.emplace_back(key, noStore());
        return failures;
    }
    std::vector<PrefsStore::Write> writes;
    writes.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        Result<std::optional<PrefValue>> stored = storedForm(key, value);
        // A value without a stored form drops out alone; the others still go into the transaction.
        if (stored)
            writes.emplace_back(key, std::move(stored).value());
        else
            failures.emplace_back(key, stored.failure());
    }
    if (g_holding) {
        std::move(writes.begin(), writes.end(), std::back_inserter(g_held));
        return failures;
    }
    // The transaction stands or falls as a whole, so a failure is reported for all its keys. Keys
    // turned down earlier are not in writes and are not listed twice.
    if (!store->putAll(writes)) {
        for (const auto& [key, value] : writes)
            failures.emplace_back(key, Failure { "prefs", "could not write " + key });
    }
    return failures;
}

Value toValue(const PrefValue& stored)
{
    return std::visit(
        [](const auto& item) -> Value {
            using T = std::decay_t<decltype(item)>;
            // A list of texts is rebuilt item by item as a ValueList; the other stored types
            // convert to Value directly.
            if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                ValueList list;
                list.reserve(item.size());
                for (const std::string& text : item)
                    list.emplace_back(text);
                return list;
            } else {
                return item;
            }
        },
        stored);
}

Result<Value> getFromPrefs(const std::string& key)
{
    const PrefsStore* store = EnginePrefs::store();
    if (!store)
        return noStore();
    // The latest held write of the key is what the store will hold.
    const auto held = std::find_if(g_held.rbegin(), g_held.rend(), [&key](const auto& write) { return write.first == key; });
    // A held removal also wins: if the store has 1 for a key and a held write removes it, the
    // answer is null, not 1.
    const std::optional<PrefValue> stored = held != g_held.rend() ? held->second : store->get(key);
    return stored ? toValue(*stored) : Value();
}

// An untried bridge counts as worth trying, so several calls may be on their way to it before the
// first answer settles the state.
bool bridgeWorthTrying()
{
    return g_bridgeState != ConfigStore::BridgeState::missing;
}

}

void ConfigStore::put(const std::string& key, const Value& value, PutDone done)
{
    done = inThisRun(std::move(done));
    if (!bridgeWorthTrying()) {
        // Written now, so a get that follows sees it; answered later.
        const std::optional<Failure> failure = putInPrefs(key, value);
        if (done)
            postLater([done = std::move(done), failure] { done(failure); });
        return;
    }
    // The key and value are copied into the callback because the value may still have to go to the
    // store once the answer is in.
    WidgetBridge::instance().saveValue(key, value, [key, value, done](const Result<Value>& outcome) {
        std::optional<Failure> failure;
        if (outcome) {
            g_bridgeState = BridgeState::works;
        } else if (meansBridgeMissing(outcome.failure())) {
            g_bridgeState = BridgeState::missing;
            // The value that revealed the missing bridge is written here, so it is not lost in the
            // switch.
            failure = putInPrefs(key, value);
        } else {
            // An ordinary bridge error is handed to the caller without trying the store, and the
            // next call asks the bridge again.
            failure = outcome.failure();
        }
        if (done)
            done(failure);
    });
}

void ConfigStore::putAll(const ValueMap& entries, PutAllDone done)
{
    // The entries are copied into shared storage, since the caller's map may be gone before the
    // last answer arrives.
    putAllFrom(std::make_shared<const ValueMap::Entries>(entries.begin(), entries.end()), 0, {},
        inThisRun(std::move(done)));
}

// One step of a loop that runs across bridge answers: it sends the entry at index, and the
// answer's callback calls it again with the next index and the failures gathered so far. If the
// bridge proves missing at index 2 of 5, entries 2, 3 and 4 go to the store in one transaction.
void ConfigStore::putAllFrom(std::shared_ptr<const ValueMap::Entries> entries, std::size_t index, PutFailures failures,
    PutAllDone done)
{
    if (index < entries->size() && !bridgeWorthTrying()) {
        // The rest in one transaction: a first start writes every setting's default at once.
        for (auto& failure : putAllInPrefs(std::span(*entries).subspan(index)))
            failures.push_back(std::move(failure));
        // Moving to the end leads into the branch below, which gives the single answer.
        index = entries->size();
    }
    // An empty map also ends here, answered with an empty list of failures.
    if (index >= entries->size()) {
        if (done)
            postLater([done = std::move(done), failures = std::move(failures)] { done(failures); });
        return;
    }
    // The bridge takes one value a message; once it is found missing, this value and
    // the rest go to the store together.
    const auto& [key, value] = (*entries)[index];
    // The callback takes a copy of the shared pointer, because key and value refer into the vector
    // it owns.
    WidgetBridge::instance().saveValue(key, value,
        [entries, index, failures = std::move(failures), done = std::move(done)](const Result<Value>& outcome) mutable {
            std::size_t next = index + 1;
            if (outcome) {
                g_bridgeState = BridgeState::works;
            } else if (meansBridgeMissing(outcome.failure())) {
                g_bridgeState = BridgeState::missing;
                // Staying on this index makes the next step write the same entry to the store.
                next = index;
            } else {
                failures.emplace_back((*entries)[index].first, outcome.failure());
            }
            putAllFrom(std::move(entries), next, std::move(failures), std::move(done));
        });
}

void ConfigStore::get(const std::string& key, const Value& defaultValue, GetDone done)
{
    done = inThisRun(std::move(done));
    if (!bridgeWorthTrying()) {
        // Read now and answered later: a put made in between does not change this answer.
        Result<Value> value = getFromPrefs(key);
        if (done)
            postLater([done = std::move(done), value = std::move(value)] { done(value); });
        return;
    }
    WidgetBridge::instance().readValue(key, defaultValue, [key, done](const Result<Value>& outcome) {
        if (outcome) {
            g_bridgeState = BridgeState::works;
            if (done)
                done(outcome);
            return;
        }
        // A real bridge error reaches the caller as a failure; the default is not put in its
        // place.
        if (!meansBridgeMissing(outcome.failure())) {
            if (done)
                done(outcome);
            return;
        }
        g_bridgeState = BridgeState::missing;
        if (done)
            done(getFromPrefs(key));
    });
}

void ConfigStore::holdWrites()
{
    g_holding = true;
}

void ConfigStore::flushWrites()
{
    g_holding = false;
    // Emptied before the write, so gets from here on read the store itself, and a failed batch is
    // logged rather than kept for another try.
    const std::vector<PrefsStore::Write> held = std::exchange(g_held, {});
    if (held.empty())
        return;
    PrefsStore* store = EnginePrefs::store();
    if (!store || !store->putAll(held))
        qWarning("ConfigStore: could not write %zu settings held back at the start", held.size());
}

ConfigStore::BridgeState ConfigStore::bridgeState()
{
    return g_bridgeState;
}

void ConfigStore::reset()
{
    g_bridgeState = BridgeState::unknown;
    g_holding = false;
    // Waiting writes are discarded, not written; call flushWrites first if they must survive.
    g_held.clear();
    ++g_run;
}

// One matching sign is enough. A yes has a wide effect, since put, putAllFrom and get all respond
// to it by leaving the bridge for the rest of the run.
bool ConfigStore::meansBridgeMissing(const Failure& failure)
{
    return failure.code == WidgetBridge::missingCode || failure.code == "-7"
        || failure.message.find("AppGroupId") != std::string::npos;
}

}
