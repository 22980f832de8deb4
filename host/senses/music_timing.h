#pragma once

#include "host/senses/audio_activity.h"
#include "pet/host_link/host_protocol.h"

#include <cstdint>
#include <optional>

namespace pemmo {

// Whether music or speech plays, smoothed: sound counts once it has been heard for
// 2.5 s, and stays on until 7 s have passed since it was last heard. Meant to be asked
// every few seconds.
class MusicTiming {
public:
    MusicState update(std::int64_t nowMs, const std::vector<AudioStream>& streams);

    // What the sounding programs play now: music over speech; `none` for programs in no table.
    static AudioKind heardKind(const std::vector<AudioStream>& streams);

private:
    std::optional<std::int64_t> m_heardSinceMs;
    std::optional<std::int64_t> m_heardAtMs;
    AudioKind m_heardKind = AudioKind::music;
};

}
