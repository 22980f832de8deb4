/*
 * Checks the conversions between enum values and their texts, both the bare name and the
 * type-dot-name form. A template walks an enum by casting indices, so values must run from 0
 * without gaps. The other tests pin exact spellings, refused texts and the two weather helpers.
 */
#include "pet/ambient/ambient_state.h"
#include "pet/core/ambient_effect.h"
#include "pet/core/audio_reading.h"
#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"
#include "pet/core/time_of_day.h"
#include "pet/core/weather_condition.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

template<typename E>
void expectRoundTrips(int count)
{
    for (int i = 0; i < count; ++i) {
        const E value = static_cast<E>(i);
        const std::string text = enumText(value);
        EXPECT_EQ(enumFromText<E>(text), value) << text;
        EXPECT_EQ(enumNamed<E>(enumName(value)), value) << text;
    }
    // One past the last value must have no name. With a count of 4, indices 0 to 3 round trip and
    // 4 gives nothing, so a named value appended to the enum fails here until the count is raised.
    EXPECT_EQ(enumName(static_cast<E>(count)), "");
}

TEST(EnumNames, TextFormsRoundTrip)
{
    expectRoundTrips<EyeMood>(eyeMoodCount);
    expectRoundTrips<AudioKind>(4);
    expectRoundTrips<AudioReading>(3);
    expectRoundTrips<WeatherCondition>(8);
    expectRoundTrips<TimeOfDay24>(6);
    expectRoundTrips<AmbientEffect>(11);
    expectRoundTrips<EyeGesture>(eyeGestureCount);
}

TEST(EnumNames, TextFormsAreTypeDotName)
{
    EXPECT_EQ(enumText(EyeMood::asleep), "EyeMood.asleep");
    // auto is a C++ keyword, so the enumerator's spelling differs from its text.
    EXPECT_EQ(enumText(AudioReading::automatic), "AudioReading.auto");
    EXPECT_EQ(enumText(TimeOfDay24::deepNight), "TimeOfDay24.deepNight");
    EXPECT_EQ(enumText(AmbientEffect::zzz), "AmbientEffect.zzz");
    EXPECT_EQ(enumText(EyeGesture::lockOn), "EyeGesture.lockOn");
    EXPECT_EQ(enumName(EyeGesture::lockOn), "lockOn");
}

TEST(EnumNames, OtherTextsAreNoValue)
{
    for (const char* text : { "", "EyeMood", "EyeMood.", "EyeMood.Asleep", "Mood.asleep", "EyeMoodXasleep",
             "EyeMood.asleep ", "AudioKind.asleep" })
        EXPECT_FALSE(enumFromText<EyeMood>(text)) << text;
    // enumNamed takes the bare name only.
    EXPECT_FALSE(enumNamed<EyeGesture>("EyeGesture.lockOn"));
}

TEST(EnumNames, WeatherIdsAndEffects)
{
    EXPECT_EQ(weatherConditionFromId("thunder"), WeatherCondition::thunder);
    // An id that is not known becomes a value of its own, not an empty optional.
    EXPECT_EQ(weatherConditionFromId("hail"), WeatherCondition::unknown);
    EXPECT_EQ(weatherConditionFromId(""), WeatherCondition::unknown);

    // The two lists hold 7 + 4 = 11 effects, the count used for the round trip, so each effect is
    // classified.
    const AmbientEffect weather[] = { AmbientEffect::rain, AmbientEffect::snow, AmbientEffect::storm,
        AmbientEffect::fog, AmbientEffect::sunshine, AmbientEffect::stars, AmbientEffect::clouds };
    const AmbientEffect other[] = { AmbientEffect::none, AmbientEffect::zzz, AmbientEffect::notes, AmbientEffect::spoken };
    for (const AmbientEffect effect : weather)
        EXPECT_TRUE(isWeather(effect)) << enumText(effect);
    for (const AmbientEffect effect : other)
        EXPECT_FALSE(isWeather(effect)) << enumText(effect);
}

}
}
