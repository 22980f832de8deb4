/*
 * Derives the pet's mood and the effect drawn around it from one snapshot of its surroundings,
 * without changing that snapshot. Both go through the sources in order of rank and stop at the
 * first that answers: quiet mode, then audio. After that they differ, as the mood asks the time of
 * day before the weather and the effect asks the weather first.
 */
#include "pet/ambient/ambient_state.h"

#include "toolkit/numbers.h"

namespace pemmo {
namespace {

// A temperature at or below this reads as cold whatever the sky does; degrees Celsius.
constexpr double coldAtOrBelowC = 2.0;

bool keepsQuiet(const AmbientState& state)
{
    return state.followDoNotDisturb && state.quiet;
}

bool hearsAudio(const AmbientState& state)
{
    return state.reactToAudio && state.playing;
}

// The mood of the weather, or nothing when the weather leaves the mood alone.
std::optional<EyeMood> weatherMood(const AmbientState& state, TimeOfDay24 timeOfDay)
{
    // A temperature that is not a number says nothing.
    if (state.temperature && *state.temperature <= coldAtOrBelowC)
        return EyeMood::cold;
    // Reached only above the cold limit or without a temperature, so rain at 1 degree reads as
    // cold and rain at 10 as gloomy.
    switch (state.weather) {
    case WeatherCondition::drizzle:
    case WeatherCondition::rain:
        return EyeMood::gloomy;
    case WeatherCondition::thunder:
        return EyeMood::spooked;
    case WeatherCondition::snow:
        return EyeMood::cold;
    case WeatherCondition::fog:
        return EyeMood::dreamy;
    case WeatherCondition::clear:
        // A clear sky always gives an answer, so a clear evening is alert, while a cloudy one
        // falls through to the relaxed evening mood.
        return timeOfDay == TimeOfDay24::afternoon ? EyeMood::squinting : EyeMood::alert;
    case WeatherCondition::unknown:
    case WeatherCondition::cloudy:
        return std::nullopt;
    }
    return std::nullopt;
}

// Temperature plays no part here: a clear day at -5 degrees makes the mood cold but draws no snow.
std::optional<AmbientEffect> weatherEffect(const AmbientState& state, TimeOfDay24 timeOfDay)
{
    switch (state.weather) {
    case WeatherCondition::drizzle:
    case WeatherCondition::rain:
        return AmbientEffect::rain;
    case WeatherCondition::thunder:
        return AmbientEffect::storm;
    case WeatherCondition::snow:
        return AmbientEffect::snow;
    case WeatherCondition::fog:
        return AmbientEffect::fog;
    case WeatherCondition::cloudy:
        return AmbientEffect::clouds;
    case WeatherCondition::clear:
        // `none` is an answer, unlike an empty result: it ends the search in ambientEffect, so the
        // sleep test there is not reached.
        return state.reactToTime && timeOfDay == TimeOfDay24::afternoon ? AmbientEffect::sunshine
                                                                         : AmbientEffect::none;
    case WeatherCondition::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

}

// Hour 25 wraps to 1 and is passed on as minute 60, and -1 wraps to 23. Only whole hours count, so
// the result changes on the hour even if bed time is at half past.
TimeOfDay24 AmbientState::timeOfDay() const
{
    // An hour out of range wraps rather than overflowing.
    return timeOfDayAt(floorMod(hour, 24) * 60, bedMinute, wakeMinute);
}

bool AmbientState::isNight() const
{
    const TimeOfDay24 time = timeOfDay();
    return time == TimeOfDay24::night || time == TimeOfDay24::deepNight;
}

EyeMood AmbientState::mood() const
{
    if (keepsQuiet(*this))
        return EyeMood::asleep;
    if (hearsAudio(*this))
        return audioKind == AudioKind::spoken ? EyeMood::relaxed : EyeMood::excited;
    // The weather's afternoon and the evening below are read whether or not time reactions are on.
    const TimeOfDay24 time = timeOfDay();
    // Sleep, night and dawn outrank the weather, so thunder in deep night leaves the pet asleep;
    // the other times let the weather decide.
    if (reactToTime) {
        switch (time) {
        case TimeOfDay24::deepNight:
            return EyeMood::asleep;
        case TimeOfDay24::night:
            return EyeMood::dreamy;
        case TimeOfDay24::dawn:
            return EyeMood::groggy;
        case TimeOfDay24::morning:
        case TimeOfDay24::afternoon:
        case TimeOfDay24::evening:
            break;
        }
    }
    if (reactToWeather) {
        if (const std::optional<EyeMood> mood = weatherMood(*this, time))
            return *mood;
    }
    // The fallback when no source above had a say.
    return time == TimeOfDay24::evening ? EyeMood::relaxed : EyeMood::alert;
}

AmbientEffect AmbientState::ambientEffect() const
{
    if (keepsQuiet(*this))
        return AmbientEffect::zzz;
    if (hearsAudio(*this))
        return audioKind == AudioKind::spoken ? AmbientEffect::spoken : AmbientEffect::notes;
    if (reactToWeather) {
        if (const std::optional<AmbientEffect> effect = weatherEffect(*this, timeOfDay()))
            return *effect;
    }
    // Quiet mode and audio were handled above, so `asleep` can only come from deep night here.
    if (reactToTime && mood() == EyeMood::asleep)
        return AmbientEffect::zzz;
    return AmbientEffect::none;
}

}
