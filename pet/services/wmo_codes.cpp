/*
 * Reads a WMO weather code through fixed tables, one lookup for the condition and an independent
 * one for the strength, so a code can have a condition without a figure of its own.
 */
#include "pet/services/wmo_codes.h"

#include <array>

namespace pemmo {

namespace {

struct CodeRange {
    std::int64_t first;
    std::int64_t last;
    WeatherCondition condition;
};

// Both ends belong to a range and no two ranges overlap, so their order does not matter.
constexpr std::array<CodeRange, 9> conditionRanges { {
    { 0, 1, WeatherCondition::clear },
    { 2, 3, WeatherCondition::cloudy },
    { 45, 45, WeatherCondition::fog },
    { 48, 48, WeatherCondition::fog },
    { 51, 57, WeatherCondition::drizzle },
    { 61, 67, WeatherCondition::rain },
    { 80, 82, WeatherCondition::rain },
    { 71, 77, WeatherCondition::snow },
    { 85, 86, WeatherCondition::snow },
} };

// Every code from here up is a thunderstorm of some kind.
constexpr std::int64_t firstThunderCode = 95;

struct CodeIntensity {
    std::int64_t code;
    double intensity;
};

// Matched exactly: 85 lies in a snow range but has no entry here, so its strength is .5.
constexpr std::array<CodeIntensity, 20> intensities { {
    { 51, .22 }, { 53, .36 }, { 56, .42 }, { 57, .58 },
    { 61, .38 }, { 63, .66 }, { 65, 1.0 }, { 66, .62 }, { 67, .92 },
    { 71, .34 }, { 73, .62 }, { 75, .92 }, { 77, .28 },
    { 80, .42 }, { 81, .7 }, { 82, 1.0 },
    { 86, .82 },
    { 95, .75 }, { 96, .9 }, { 99, 1.0 },
} };

constexpr double defaultIntensity = .5;

}

WeatherCondition conditionFromWmoCode(std::int64_t code)
{
    for (const CodeRange& range : conditionRanges) {
        if (code >= range.first && code <= range.last)
            return range.condition;
    }
    // Reached when no range holds the code: 96 gives thunder, 50 and -1 give unknown.
    return code >= firstThunderCode ? WeatherCondition::thunder : WeatherCondition::unknown;
}

double intensityFromWmoCode(std::int64_t code)
{
    for (const CodeIntensity& entry : intensities) {
        if (entry.code == code)
            return entry.intensity;
    }
    return defaultIntensity;
}

}
