#pragma once

#include "pet/core/life_stage.h"
#include "toolkit/numbers.h"

#include <cstdint>

namespace pemmo {

// What the memory reports of the pet's feelings, with the soul's constants.
struct Feelings {
    double hurt = 0.0; // the larger of sting and grudge
    double warmth = 0.0;
    std::int64_t ageDays = 0;
    LifeStage stage = LifeStage::grown;
    double zest = 1.0;
    double cling = 1.0;
    double rest = 0.15; // the soul's resting warmth

    bool operator==(const Feelings&) const = default;

    // How guarded the pet is: 0 below a hurt of 0.25, 1 from 0.6.
    double wary() const { return clampTo((hurt - 0.25) / 0.35, 0.0, 1.0); }
    // How openly fond it is: 0 below a warmth of 0.4, 1 from 0.9.
    double glow() const { return clampTo((warmth - 0.4) / 0.5, 0.0, 1.0); }
};

}
