#pragma once

#include "pet/core/weather_condition.h"

#include <cstdint>

namespace pemmo {

// The WMO weather codes the forecast service reports, read as the pet's weather.
WeatherCondition conditionFromWmoCode(std::int64_t code);
// How hard it rains or snows for a code, 0..1; .5 for codes without their own figure.
double intensityFromWmoCode(std::int64_t code);

}
