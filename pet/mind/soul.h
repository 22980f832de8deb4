#pragma once

#include "pet/core/temperament.h"

#include <string_view>

namespace pemmo {

// Seven personality numbers of one pet: its species' temperament, jittered by up
// to 10 % per pet id so that two pets of a style differ slightly in character.
struct Soul {
    double sensitivity = 0.7; // multiplies hurt
    double grudgeHours = 16; // hours scale of the sting and grudge half-lives
    double warmGain = 0.8; // multiplies warmth gain
    double hurtCap = 0.75; // ceiling of the sting, at most 1
    double cling = 0.8; // neediness
    double zest = 0.8; // exuberance
    double restWarmth = 0.15; // base resting warmth

    bool operator==(const Soul&) const = default;

    // The unjittered row of a temperament.
    static Soul baseOf(Temperament temperament);
    // The soul of a pet id; the same id always gives the same soul.
    static Soul forId(std::string_view petId);
};

}
