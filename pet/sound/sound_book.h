#pragma once

#include "toolkit/result.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// One way an event can sound: parts played 180 ms apart, and its weight in the pick.
// A part is a kind character, a separator and a name: "s:pop" one take of a
// sample, "b:pat" a babble of a sample's takes, "v:boop" a synthesised utterance.
struct SoundRecipe {
    std::vector<std::string> parts;
    double weight = 1;

    bool operator==(const SoundRecipe&) const = default;
};

using SoundEvents = std::map<std::string, std::vector<SoundRecipe>, std::less<>>;

// Recipes that replace the defaults for the styles that speak with this voice.
struct SoundVoice {
    std::string name;
    std::set<std::string, std::less<>> styles;
    SoundEvents events;

    bool operator==(const SoundVoice&) const = default;
};

// The pet's sound material: the samples and their takes, the recipes of each event,
// which gestures sound as which event, and the voices' own recipes.
struct SoundBook {
    static constexpr const char* indexAsset = "assets/sounds/index.json";
    static constexpr const char* recipesAsset = "assets/sounds/recipes.json";

    std::map<std::string, int, std::less<>> takes;
    SoundEvents events;
    std::map<std::string, std::string, std::less<>> gestures;
    std::set<std::string, std::less<>> quietGestures;
    std::vector<SoundVoice> voices; // in the order of the file

    bool operator==(const SoundBook&) const = default;

    // Fails as a whole on bad JSON or a missing or mistyped required entry.
    [[nodiscard]] static Result<SoundBook> parse(std::string_view indexText, std::string_view recipesText);

    // The parts of the recipe chosen at r (0..1) for the event and style: the
    // style's voice's recipes when its voice has the event, else the defaults;
    // only recipes whose every part can play take part. Nothing when none can.
    [[nodiscard]] std::optional<std::vector<std::string>> pick(std::string_view event, std::string_view styleId,
        double r) const;

    // Whether the sample is a voice's own (its name is a voice's name and "_"),
    // which is never pitched by style.
    bool isOwn(std::string_view sample) const;

    int takesOf(std::string_view sample) const;
    bool canPlay(std::string_view part) const;
};

// The kind character of a part and the name after its separator.
struct SoundPart {
    char kind = 0;
    std::string_view name;

    static SoundPart of(std::string_view part)
    {
        return { part.empty() ? '\0' : part[0], part.size() > 2 ? part.substr(2) : std::string_view {} };
    }
};

}
