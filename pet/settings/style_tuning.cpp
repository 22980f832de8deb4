/*
 * Keeps a map from style id to face proportions in memory and mirrors it as one JSON text in the
 * settings store. load fills the map, remember updates the entry of the record's style and saves
 * when something differs, and restore copies an entry back into a record. Member pointers from
 * fieldOf let all of them run over the same key list.
 */
#include "pet/settings/style_tuning.h"

#include "pet/host_link/config_store.h"
#include "toolkit/json_read.h"
#include "toolkit/prefs_store.h"

#include <QDebug>

namespace pemmo {

namespace {

using jsonread::Json;

// Where each tuning key lives in the record.
double EyeConfig::* fieldOf(std::string_view key)
{
    if (key == "pupilScale")
        return &EyeConfig::pupilScale;
    if (key == "irisScale")
        return &EyeConfig::irisScale;
    if (key == "pupilTravel")
        return &EyeConfig::pupilTravel;
    if (key == "mouthSize")
        return &EyeConfig::mouthSize;
    // Every other key ends up here, so a key added to the list needs its own branch above or it
    // would read and write blushAmount.
    return &EyeConfig::blushAmount;
}

}

StyleTuning::Values StyleTuning::valuesOf(const EyeConfig& config)
{
    Values values;
    for (const std::string_view key : keys)
        values.emplace(key, config.*fieldOf(key));
    return values;
}

// Has to run before the first remember: save writes the whole map, so an unloaded one would
// replace the stored styles.
void StyleTuning::load(const PrefsStore* store)
{
    if (m_loaded)
        return;
    // Set before anything is read, so a null store or unreadable text also uses up the single
    // attempt.
    m_loaded = true;
    if (!store)
        return;
    const std::optional<std::string> text = store->getText(std::string(prefsKey));
    if (!text)
        return;
    const Result<Json> parsed = jsonread::parse(*text);
    if (!parsed || !parsed->is_object()) {
        qWarning("StyleTuning: the stored tuning is unreadable (%s); every style starts from the defaults",
            parsed ? "not an object" : parsed.failure().message.c_str());
        return;
    }
    // A bad entry or value loses only itself.
    int dropped = 0;
    for (const auto& [styleId, entry] : parsed->items()) {
        if (!entry.is_object()) {
            ++dropped;
            continue;
        }
        Values values;
        for (const std::string_view key : keys) {
            const Json* value = jsonread::member(entry, key);
            const std::optional<double> number = value ? jsonread::doubleOf(*value) : std::nullopt;
            if (number && EyeConfig::isInRange(key, *number))
                values.emplace(key, *number);
            else if (value)
                ++dropped;
        }
        m_byStyle[styleId] = std::move(values);
    }
    if (dropped > 0)
        qWarning("StyleTuning: %d stored tuning entries were unreadable or out of range and are left out", dropped);
}

void StyleTuning::remember(const EyeConfig& config)
{
    const std::string id(styleId(config.style));
    const Values now = valuesOf(config);
    const auto kept = m_byStyle.find(id);
    if (kept != m_byStyle.end()) {
        bool same = true;
        for (const auto& [key, value] : now) {
            const auto it = kept->second.find(key);
            if ((it == kept->second.end() ? 0.0 : it->second) != value)
                same = false;
        }
        if (same)
            return;
    }
    m_byStyle[id] = now;
    save();
}

EyeConfig StyleTuning::restore(const EyeConfig& config, EyeStyle style) const
{
    EyeConfig next = config;
    const auto kept = m_byStyle.find(styleId(style));
    // A style without an entry gets the defaults of a fresh record, not the proportions of the
    // style being left.
    const Values from = kept == m_byStyle.end() ? valuesOf(EyeConfig {}) : kept->second;
    for (const std::string_view key : keys) {
        const auto it = from.find(key);
        // A key missing from a kept entry leaves the proportion of the given record as it is.
        if (it != from.end())
            next.*fieldOf(key) = it->second;
    }
    return next;
}

void StyleTuning::save() const
{
    Json root = Json::object();
    for (const auto& [styleId, values] : m_byStyle) {
        Json entry = Json::object();
        for (const std::string_view key : keys) {
            if (const auto it = values.find(key); it != values.end())
                entry[std::string(key)] = it->second;
        }
        root[styleId] = std::move(entry);
    }
    // A failed write is only logged; the map in memory stays valid, and the next save writes all
    // of it again.
    ConfigStore::put(std::string(prefsKey), Value(root.dump()), [](const std::optional<Failure>& failure) {
        if (failure)
            qDebug("StyleTuning: could not save the tuning: %s", failure->message.c_str());
    });
}

}
