#pragma once

#include <cstdint>

namespace pemmo {

// The pet's stage of life by its lived age.
enum class LifeStage : int { newborn, young, grown, elder };

constexpr LifeStage lifeStageOf(std::int64_t ageDays)
{
    if (ageDays >= 180)
        return LifeStage::elder;
    if (ageDays >= 30)
        return LifeStage::grown;
    if (ageDays >= 3)
        return LifeStage::young;
    return LifeStage::newborn;
}

}
