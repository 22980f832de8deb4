/*
 * Pins down which condition and which intensity each weather code gives, using codes inside the
 * known ranges and in the gaps between them. The two lookups are separate functions, so both are
 * checked for every code.
 */
#include "pet/services/wmo_codes.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(WmoCodes, ConditionAndIntensityOfEachCode)
{
    struct Case {
        std::int64_t code;
        WeatherCondition condition;
        double intensity;
    };
    // .5 is also the intensity of codes that have none of their own, unknown ones included.
    // Intensity does not simply rise with the code: 65 gives 1.0 but 67 gives .92. Thunder has no
    // upper end, so 1000 is still thunder, with the default .5, while 94 and -1 are unknown.
    const Case cases[] = {
        { 0, WeatherCondition::clear, .5 },
        { 1, WeatherCondition::clear, .5 },
        { 2, WeatherCondition::cloudy, .5 },
        { 3, WeatherCondition::cloudy, .5 },
        { 4, WeatherCondition::unknown, .5 },
        { 45, WeatherCondition::fog, .5 },
        { 46, WeatherCondition::unknown, .5 },
        { 48, WeatherCondition::fog, .5 },
        { 50, WeatherCondition::unknown, .5 },
        { 51, WeatherCondition::drizzle, .22 },
        { 55, WeatherCondition::drizzle, .5 },
        { 57, WeatherCondition::drizzle, .58 },
        { 58, WeatherCondition::unknown, .5 },
        { 61, WeatherCondition::rain, .38 },
        { 65, WeatherCondition::rain, 1.0 },
        { 67, WeatherCondition::rain, .92 },
        { 68, WeatherCondition::unknown, .5 },
        { 71, WeatherCondition::snow, .34 },
        { 77, WeatherCondition::snow, .28 },
        { 78, WeatherCondition::unknown, .5 },
        { 80, WeatherCondition::rain, .42 },
        { 82, WeatherCondition::rain, 1.0 },
        { 83, WeatherCondition::unknown, .5 },
        { 85, WeatherCondition::snow, .5 },
        { 86, WeatherCondition::snow, .82 },
        { 94, WeatherCondition::unknown, .5 },
        { 95, WeatherCondition::thunder, .75 },
        { 96, WeatherCondition::thunder, .9 },
        { 99, WeatherCondition::thunder, 1.0 },
        { 1000, WeatherCondition::thunder, .5 },
        { -1, WeatherCondition::unknown, .5 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conditionFromWmoCode(c.code), c.condition) << c.code;
        EXPECT_DOUBLE_EQ(intensityFromWmoCode(c.code), c.intensity) << c.code;
    }
}

}
}
