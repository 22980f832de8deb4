#pragma once

#include "host/senses/audio_activity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

// Whether a meeting program is listening: it captures the microphone now, or it did
// less than 15 minutes ago and still sounds, so a call on mute stays a call.
class MeetingListening {
public:
    bool check(std::int64_t nowMs, const std::vector<AudioStream>& streams);

    struct Heard {
        std::string name;
        std::int64_t atMs = 0;
    };
    // The meeting program last found capturing; never cleared, only ages.
    const std::optional<Heard>& lastHeard() const { return m_lastHeard; }

private:
    std::optional<Heard> m_lastHeard;
};

}
