#pragma once

#include "pet/core/ambient_effect.h"
#include "pet/core/eye_mood.h"
#include "pet/core/time_of_day.h"
#include "pet/core/weather_condition.h"
#include "pet/host_link/host_protocol.h"

#include <array>
#include <optional>
#include <string_view>

namespace pemmo {

template<>
struct EnumNaming<AudioKind> {
    static constexpr std::string_view typeName = "AudioKind";
    static constexpr std::array<std::string_view, 4> names { "none", "music", "spoken", "unknown" };
};

// What one face knows of its surroundings: the owner's day, what plays, the weather,
// Do Not Disturb and calls. Filled by the ambient controller and the desk pet.
struct AmbientState {
    int hour = 12; // local hour, 0..23
    int bedMinute = 1380; // the owner's bed time, minutes after midnight
    int wakeMinute = 390; // the owner's wake time, minutes after midnight
    bool playing = false; // audio the pet reacts to is playing
    AudioKind audioKind = AudioKind::none;
    double bpm = 0; // tempo of the music, 0 when unknown
    WeatherCondition weather = WeatherCondition::unknown;
    double intensity = 0.5; // precipitation intensity, 0..1
    std::optional<double> temperature; // outdoors, degrees Celsius
    bool reactToTime = true;
    bool reactToWeather = true;
    bool reactToAudio = true; // music or speech reactions are on
    bool quiet = false; // Do Not Disturb or Focus is on
    bool followDoNotDisturb = true;
    bool inCall = false; // a call or meeting uses the microphone or camera

    TimeOfDay24 timeOfDay() const;
    bool isNight() const;
    // The mood the surroundings alone call for.
    EyeMood mood() const;
    // The effect to draw around the pet.
    AmbientEffect ambientEffect() const;

    bool operator==(const AmbientState&) const = default;
};

}
