#include "pet/host_link/config_store.h"

#include "pet/host_link/widget_bridge.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <cmath>

namespace pemmo {

namespace {

ConfigStore::BridgeState g_bridgeState = ConfigStore::BridgeState::unknown;

Failure noStore()
{
    return { "prefs", "no preferences store is open" };
}

std::optional<Failure> putInPrefs(const std::string& key, const Value& value)
{
    PrefsStore* store = EnginePrefs::store();
    if (!store)
        return noStore();
    std::optional<PrefValue> stored;
    switch (value.kind()) {
    case Value::Kind::null:
        break;
    case Value::Kind::boolean:
        stored = *value.asBool();
        break;
    case Value::Kind::integer:
        stored = *value.asInt();
        break;
    case Value::Kind::real: {
        const double number = *value.asNumber();
        // A non-finite number would not read back as the same value.
        if (!std::isfinite(number))
            return Failure { "prefs", "not a finite number for " + key };
        stored = number;
        break;
    }
    case Value::Kind::text:
        stored = *value.asText();
        break;
    case Value::Kind::bytes:
    case Value::Kind::float32s:
    case Value::Kind::list:
    case Value::Kind::map:
        stored = value.debugText();
        break;
    }
    if (!store->put(key, stored))
        return Failure { "prefs", "could not write " + key };
    return std::nullopt;
}

Value toValue(const PrefValue& stored)
{
    return std::visit(
        [](const auto& item) -> Value {
            using T = std::decay_t<decltype(item)>;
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
    const std::optional<PrefValue> stored = store->get(key);
    return stored ? toValue(*stored) : Value();
}

bool bridgeWorthTrying()
{
    return g_bridgeState != ConfigStore::BridgeState::missing;
}

}

void ConfigStore::put(const std::string& key, const Value& value, PutDone done)
{
    if (!bridgeWorthTrying()) {
        // Written now, so a get that follows sees it; answered later.
        const std::optional<Failure> failure = putInPrefs(key, value);
        if (done)
            postLater([done = std::move(done), failure] { done(failure); });
        return;
    }
    WidgetBridge::instance().saveValue(key, value, [key, value, done](const Result<Value>& outcome) {
        std::optional<Failure> failure;
        if (outcome) {
            g_bridgeState = BridgeState::works;
        } else if (meansBridgeMissing(outcome.failure())) {
            g_bridgeState = BridgeState::missing;
            failure = putInPrefs(key, value);
        } else {
            failure = outcome.failure();
        }
        if (done)
            done(failure);
    });
}

void ConfigStore::get(const std::string& key, const Value& defaultValue, GetDone done)
{
    if (!bridgeWorthTrying()) {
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

ConfigStore::BridgeState ConfigStore::bridgeState()
{
    return g_bridgeState;
}

void ConfigStore::reset()
{
    g_bridgeState = BridgeState::unknown;
}

bool ConfigStore::meansBridgeMissing(const Failure& failure)
{
    return failure.code == WidgetBridge::missingCode || failure.code == "-7"
        || failure.message.find("AppGroupId") != std::string::npos;
}

}
