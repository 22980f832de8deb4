#pragma once

#include "pet/settings/eye_config.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace pemmo {

class PrefsStore;

// Remembers, per style, the five face proportions the user last had with it, and
// brings them back when the user returns to that style.
class StyleTuning {
public:
    using Values = std::map<std::string, double, std::less<>>;

    static constexpr std::array<std::string_view, 5> keys { "pupilScale", "irisScale", "pupilTravel", "mouthSize",
        "blushAmount" };
    static constexpr std::string_view prefsKey = "eye_style_tuning";

    // Reads the stored tuning once; anything that is not an object of objects empties it.
    void load(const PrefsStore* store);
    // Stores the record's proportions for its style when they differ from what is kept,
    // through the settings store, with the settings themselves.
    void remember(const EyeConfig& config);
    // The record with the style's remembered proportions, or the defaults for a style never tuned.
    EyeConfig restore(const EyeConfig& config, EyeStyle style) const;

    bool isLoaded() const { return m_loaded; }
    const std::map<std::string, Values, std::less<>>& byStyle() const { return m_byStyle; }

    // The five proportions of a record, by key.
    static Values valuesOf(const EyeConfig& config);

private:
    void save() const;

    std::map<std::string, Values, std::less<>> m_byStyle;
    bool m_loaded = false;
};

}
