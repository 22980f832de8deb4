/*
 * Checks the rules that turn an AmbientState into the pet's mood, its visual effect and its time
 * of day. The state is plain data with no host or clock behind it, so each case fills in a few
 * fields and asks for the results. Mood and effect come from separate methods that weigh the same
 * fields differently, which is why the table gives both for every state. The second test covers
 * the time of day on its own, including an early bedtime and an hour beyond 23.
 */
#include "pet/ambient/ambient_state.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace pemmo {
namespace {

// Starts from a default state, so a case names only what differs from a midday with nothing known.
// The change runs before this returns, so a lambda may capture locals by reference.
AmbientState with(const std::function<void(AmbientState&)>& change)
{
    AmbientState state;
    change(state);
    return state;
}

TEST(AmbientState, MoodAndEffect)
{
    // The cases also fix which rule wins. Do not disturb beats audio, and audio beats both deep
    // night and weather. Deep night decides the mood before the weather does, yet the effect still
    // follows a known sky: rain at 23 shows rain over a sleeping pet, while a clear sky shows
    // nothing, not even the zzz. Cold also outranks the sky for the mood only, so 2 degrees under
    // a clear sky gives cold with sunshine.
    struct Case {
        const char* name;
        AmbientState state;
        EyeMood mood;
        AmbientEffect effect;
    };
    // Compares false with any limit, so such a temperature must end up as neither cold nor
    // anything else.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "midday, nothing known", {}, EyeMood::alert, AmbientEffect::none },
        { "23:30 sleeps", with([](auto& s) { s.hour = 23; }), EyeMood::asleep, AmbientEffect::zzz },
        { "23:30 clear sky", with([](auto& s) { s.hour = 23; s.weather = WeatherCondition::clear; }),
            EyeMood::asleep, AmbientEffect::none },
        { "23:30 rain", with([](auto& s) { s.hour = 23; s.weather = WeatherCondition::rain; }),
            EyeMood::asleep, AmbientEffect::rain },
        { "night dreams", with([](auto& s) { s.hour = 21; }), EyeMood::dreamy, AmbientEffect::none },
        { "dawn is groggy", with([](auto& s) { s.hour = 6; }), EyeMood::groggy, AmbientEffect::none },
        { "music beats the night and weather",
            with([](auto& s) { s.hour = 23; s.weather = WeatherCondition::thunder; s.playing = true; s.audioKind = AudioKind::music; }),
            EyeMood::excited, AmbientEffect::notes },
        { "unknown audio counts as music", with([](auto& s) { s.playing = true; s.audioKind = AudioKind::unknown; }),
            EyeMood::excited, AmbientEffect::notes },
        { "speech relaxes", with([](auto& s) { s.playing = true; s.audioKind = AudioKind::spoken; }),
            EyeMood::relaxed, AmbientEffect::spoken },
        { "audio reactions off", with([](auto& s) { s.playing = true; s.reactToAudio = false; }),
            EyeMood::alert, AmbientEffect::none },
        { "do not disturb beats music", with([](auto& s) { s.quiet = true; s.playing = true; }),
            EyeMood::asleep, AmbientEffect::zzz },
        { "do not disturb not followed", with([](auto& s) { s.quiet = true; s.followDoNotDisturb = false; }),
            EyeMood::alert, AmbientEffect::none },
        { "2 degrees is cold whatever the sky",
            with([](auto& s) { s.temperature = 2.0; s.weather = WeatherCondition::clear; }),
            EyeMood::cold, AmbientEffect::sunshine },
        { "2.1 degrees in clear afternoon sun squints",
            with([](auto& s) { s.temperature = 2.1; s.weather = WeatherCondition::clear; }),
            EyeMood::squinting, AmbientEffect::sunshine },
        { "cold ignored without weather reactions",
            with([](auto& s) { s.temperature = -5.0; s.weather = WeatherCondition::snow; s.reactToWeather = false; }),
            EyeMood::alert, AmbientEffect::none },
        { "a temperature that is no number says nothing", with([&](auto& s) { s.temperature = nan; }),
            EyeMood::alert, AmbientEffect::none },
        { "drizzle", with([](auto& s) { s.weather = WeatherCondition::drizzle; }), EyeMood::gloomy, AmbientEffect::rain },
        { "rain", with([](auto& s) { s.weather = WeatherCondition::rain; }), EyeMood::gloomy, AmbientEffect::rain },
        { "thunder", with([](auto& s) { s.weather = WeatherCondition::thunder; }), EyeMood::spooked, AmbientEffect::storm },
        { "snow", with([](auto& s) { s.weather = WeatherCondition::snow; }), EyeMood::cold, AmbientEffect::snow },
        { "fog", with([](auto& s) { s.weather = WeatherCondition::fog; }), EyeMood::dreamy, AmbientEffect::fog },
        { "cloudy", with([](auto& s) { s.weather = WeatherCondition::cloudy; }), EyeMood::alert, AmbientEffect::clouds },
        { "cloudy evening", with([](auto& s) { s.hour = 19; s.weather = WeatherCondition::cloudy; }),
            EyeMood::relaxed, AmbientEffect::clouds },
        { "clear morning", with([](auto& s) { s.hour = 9; s.weather = WeatherCondition::clear; }),
            EyeMood::alert, AmbientEffect::none },
        { "time off: clear afternoon still squints, no sunshine",
            with([](auto& s) { s.hour = 14; s.reactToTime = false; s.weather = WeatherCondition::clear; }),
            EyeMood::squinting, AmbientEffect::none },
        { "time off: the evening still relaxes", with([](auto& s) { s.hour = 19; s.reactToTime = false; }),
            EyeMood::relaxed, AmbientEffect::none },
        { "time off: deep night is plain alert", with([](auto& s) { s.hour = 23; s.reactToTime = false; }),
            EyeMood::alert, AmbientEffect::none },
    };
    // With time reactions off the hour is not ignored altogether: at 19 the pet still relaxes and
    // a clear afternoon still makes it squint, but deep night no longer sends it to sleep and the
    // sunshine is gone.
    for (const Case& c : cases) {
        EXPECT_EQ(c.state.mood(), c.mood) << c.name;
        EXPECT_EQ(c.state.ambientEffect(), c.effect) << c.name;
    }
}

TEST(AmbientState, TimeOfDayAndNight)
{
    // bedMinute counts minutes from midnight: 1380 is 23:00 and 1200 is 20:00. Night in the sense
    // of isNight() covers both night and deepNight, but not dawn.
    struct Case {
        int hour;
        int bedMinute;
        TimeOfDay24 timeOfDay;
        bool isNight;
    };
    const Case cases[] = {
        { 12, 1380, TimeOfDay24::afternoon, false },
        { 20, 1380, TimeOfDay24::evening, false },
        { 21, 1380, TimeOfDay24::night, true },
        { 2, 1380, TimeOfDay24::deepNight, true },
        { 5, 1380, TimeOfDay24::dawn, false },
        { 20, 1200, TimeOfDay24::night, true }, // bed at 20:00 reads as 21:00
        { 24 + 21, 1380, TimeOfDay24::night, true }, // an hour out of range wraps
    };
    // Hour 20 appears twice, as evening with bed at 23:00 and as night with bed at 20:00, so the
    // bedtime alone makes the difference. Hour 45 wraps to 45 - 24 = 21 and has to give the same
    // as the plain 21.
    for (const Case& c : cases) {
        const AmbientState state = with([&](auto& s) { s.hour = c.hour; s.bedMinute = c.bedMinute; });
        EXPECT_EQ(state.timeOfDay(), c.timeOfDay) << c.hour;
        EXPECT_EQ(state.isNight(), c.isNight) << c.hour;
    }
}

}
}
