/*
 * Finds a call from a capturing meeting program, or failing that from the last such program while
 * it still sounds.
 */
#include "host/senses/meeting_listening.h"

#include "host/senses/audio_programs.h"

#include <algorithm>

namespace pemmo {

namespace {

// How long a meeting program that stopped capturing but still sounds keeps the call on.
constexpr std::int64_t mutedCallMs = 900'000;

}

bool MeetingListening::check(std::int64_t nowMs, const std::vector<AudioStream>& streams)
{
    for (const AudioStream& stream : streams) {
        if (stream.capturing && !stream.name.empty() && !audioPrograms::matchIn(audioPrograms::meeting(), stream.name).empty()) {
            m_lastHeard = Heard { stream.name, nowMs };
            return true;
        }
    }
    // Heard at 0, a program still counts at 899,999 ms but not at 900,000; sounding alone does not
    // renew the time.
    if (!m_lastHeard || nowMs - m_lastHeard->atMs >= mutedCallMs)
        return false;
    return std::any_of(streams.begin(), streams.end(),
        [&](const AudioStream& stream) { return stream.sounding && stream.name == m_lastHeard->name; });
}

}
