/*
 * Answers each question of the desk by passing it to the source that knows. Calls and music both
 * start from the sound server's streams, but each keeps its own timing state between calls, so the
 * times passed in should come from one clock that does not run backwards.
 */
#include "host/senses/system_desk_senses.h"

#include "host/senses/battery_source.h"
#include "host/senses/camera_use.h"
#include "host/senses/desk_calendar.h"
#include "host/senses/idle_time.h"

namespace pemmo {

SystemDeskSenses::SystemDeskSenses(Sources sources)
    : m_sources(sources)
{
}

// The sound check comes first so that its timing state is updated on every call, whatever the
// camera says.
bool SystemDeskSenses::inCall(std::int64_t nowMs)
{
    // The camera is looked at only when no meeting program is heard.
    return m_meeting.check(nowMs, m_sources.audio.streams()) || m_sources.camera.cameraRunning();
}

MusicState SystemDeskSenses::musicState(std::int64_t nowMs)
{
    return m_music.update(nowMs, m_sources.audio.streams());
}

std::optional<BatteryReading> SystemDeskSenses::battery()
{
    return m_sources.battery.battery();
}

std::optional<double> SystemDeskSenses::idleSeconds()
{
    return m_sources.idle.idleSeconds();
}

void SystemDeskSenses::nextMeetingMs(std::int64_t nowMs, std::function<void(std::int64_t)> answer)
{
    m_sources.calendar.nextStartMs(nowMs, std::move(answer));
}

}
