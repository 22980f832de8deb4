#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/temperament.h"

#include <optional>

#include <string_view>

namespace pemmo {

// How a species behaves: how long it stays awake and annoyed, how often it does
// things of its own, its temperament and the gestures it plays at a few events.
struct PetProfile {
    double awakeSeconds = 180;
    double annoySeconds = 24;
    double rate = 0.85; // habit and behaviour speed factor
    Temperament temperament = Temperament::calm;
    std::optional<EyeGesture> musicGesture; // once when music starts
    std::optional<EyeGesture> weatherGesture; // at one kind of weather event instead of a flinch
    std::optional<EyeGesture> nightGesture; // once when night falls
    std::optional<EyeGesture> lowBatteryGesture; // once when the battery runs low

    bool operator==(const PetProfile&) const = default;

    // The species key of an id: the id without its trailing run of digits.
    static std::string_view speciesOf(std::string_view id);
    // The row of the id's species, or a profile made from the hash of the whole id.
    static PetProfile forId(std::string_view id);
};

}
