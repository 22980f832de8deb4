/*
 * Turns the list of streams seen at each call into a smoothed playing state. heardKind() sorts out
 * what sounds at this moment; update() keeps the start and the last moment of the current stretch
 * of sound and measures both limits against them.
 */
#include "host/senses/music_timing.h"

#include "host/senses/audio_programs.h"

namespace pemmo {

namespace {

// Silence longer than this ends a stretch of sound.
constexpr std::int64_t gapMs = 7'000;
// A stretch counts as playing once it has lasted this long.
constexpr std::int64_t settleMs = 2'500;

}

AudioKind MusicTiming::heardKind(const std::vector<AudioStream>& streams)
{
    AudioKind first = AudioKind::none;
    for (const AudioStream& stream : streams) {
        if (!stream.sounding)
            continue;
        if (!audioPrograms::matchIn(audioPrograms::music(), stream.name).empty())
            return AudioKind::music;
        if (first == AudioKind::none && !audioPrograms::matchIn(audioPrograms::spoken(), stream.name).empty())
            first = AudioKind::spoken;
    }
    return first;
}

MusicState MusicTiming::update(std::int64_t nowMs, const std::vector<AudioStream>& streams)
{
    if (const AudioKind heard = heardKind(streams); heard != AudioKind::none) {
        // A pause of up to 7000 ms leaves the start alone, so the stretch goes on through it.
        if (!m_heardAtMs || nowMs - *m_heardAtMs > gapMs)
            m_heardSinceMs = nowMs;
        m_heardAtMs = nowMs;
        m_heardKind = heard;
    }
    if (!m_heardSinceMs || !m_heardAtMs)
        return MusicState::notPlaying();
    // Heard at 0 and 3000 ms, the stretch is 3000 long and plays; with silence after that, 9000
    // still plays and 10000 does not.
    if (nowMs - *m_heardAtMs < gapMs && *m_heardAtMs - *m_heardSinceMs >= settleMs)
        return MusicState { true, m_heardKind };
    return MusicState::notPlaying();
}

}
