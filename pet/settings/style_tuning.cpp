#include "pet/settings/style_tuning.h"

#include "toolkit/json_read.h"
#include "toolkit/prefs_store.h"

#include <QDebug>
#include <cmath>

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

void StyleTuning::load(const PrefsStore* store)
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!store)
        return;
    const std::optional<std::string> text = store->getText(std::string(prefsKey));
    if (!text)
        return;
    try {
        const Result<Json> parsed = jsonread::parse(*text);
        if (!parsed)
            throw std::runtime_error(parsed.failure().message);
        const Json& root = *parsed;
        if (!root.is_object())
            throw std::runtime_error("not an object");
        for (const auto& [styleId, entry] : root.items()) {
            if (!entry.is_object())
                throw std::runtime_error("an entry is not an object");
            Values values;
            for (const std::string_view key : keys) {
                const auto it = entry.find(std::string(key));
                if (it != entry.end() && it->is_number() && std::isfinite(it->get<double>()))
                    values.emplace(key, it->get<double>());
            }
            m_byStyle[styleId] = std::move(values);
        }
    } catch (const std::exception& error) {
        qDebug("StyleTuning: dropping the stored tuning: %s", error.what());
        m_byStyle.clear();
    }
}

void StyleTuning::remember(const EyeConfig& config, PrefsStore* store)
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
    save(store);
}

EyeConfig StyleTuning::restore(const EyeConfig& config, EyeStyle style) const
{
    EyeConfig next = config;
    const auto kept = m_byStyle.find(styleId(style));
    const Values from = kept == m_byStyle.end() ? valuesOf(EyeConfig {}) : kept->second;
    for (const std::string_view key : keys) {
        const auto it = from.find(key);
        if (it != from.end())
            next.*fieldOf(key) = it->second;
    }
    return next;
}

void StyleTuning::save(PrefsStore* store) const
{
    if (!store)
        return;
    Json root = Json::object();
    for (const auto& [styleId, values] : m_byStyle) {
        Json entry = Json::object();
        for (const std::string_view key : keys) {
            if (const auto it = values.find(key); it != values.end())
                entry[std::string(key)] = it->second;
        }
        root[styleId] = std::move(entry);
    }
    if (!store->put(std::string(prefsKey), PrefValue(root.dump())))
        qDebug("StyleTuning: could not save the tuning");
}

}
