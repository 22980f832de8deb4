#pragma once

#include "toolkit/result.h"
#include "toolkit/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemmo {

// The key-value store under the settings. It tries the desktop-widget data bridge
// first; once that is found missing, every call of the run goes to the engine's
// preferences store (EnginePrefs). Answers always arrive later on the event loop.
class ConfigStore {
public:
    enum class BridgeState : std::uint8_t { unknown, works, missing };

    // Empty on success.
    using PutDone = std::function<void(const std::optional<Failure>& failure)>;
    using GetDone = std::function<void(const Result<Value>& value)>;

    // In the preferences store an int, a double, a bool or a text is kept as such,
    // null removes the key and any other value is kept as its text form.
    static void put(const std::string& key, const Value& value, PutDone done = {});
    // Writes every entry in its order and answers once, with the keys not written and
    // why (empty when all were). The bridge takes one value a message; in the
    // preferences store the entries are one transaction, all written or none.
    using PutFailures = std::vector<std::pair<std::string, Failure>>;
    using PutAllDone = std::function<void(const PutFailures& failures)>;
    static void putAll(const ValueMap& entries, PutAllDone done = {});
    // Through the bridge a missing key answers the default; in the preferences
    // store it answers null whatever the default, so callers treat null as missing.
    static void get(const std::string& key, const Value& defaultValue, GetDone done);

    // From now on, what goes to the preferences store waits in memory, in its order, until
    // flushWrites(); gets answer the waiting values meanwhile. A first start writes every
    // setting's default, and its first frame need not wait for the disk.
    static void holdWrites();
    // Writes what waits, in its order, in one transaction, and writes at once from then on.
    // It writes before it returns, so a stop that runs no more events loses nothing.
    static void flushWrites();

    static BridgeState bridgeState();
    // Back to an untried bridge, writing at once, with nothing waiting, and the answers still
    // on their way dropped; for tests.
    static void reset();

    // A bridge failure that means no bridge is configured, rather than a real error.
    [[nodiscard]] static bool meansBridgeMissing(const Failure& failure);

private:
    static void putAllFrom(std::shared_ptr<const ValueMap::Entries> entries, std::size_t index, PutFailures failures,
        PutAllDone done);
};

}
