#pragma once

#include "host/senses/desk_senses.h"
#include "host/senses/meeting_listening.h"
#include "host/senses/music_timing.h"

namespace pemmo {

class AudioActivity;
class BatterySource;
class CameraUse;
class DeskCalendar;
class IdleTime;

// The senses made of their sources, each borrowed: the sound server's streams for calls
// and music, the camera, the battery, the display's idle time and the calendar.
class SystemDeskSenses final : public DeskSenses {
public:
    struct Sources {
        AudioActivity& audio;
        CameraUse& camera;
        BatterySource& battery;
        IdleTime& idle;
        DeskCalendar& calendar;
    };

    explicit SystemDeskSenses(Sources sources);

    bool inCall(std::int64_t nowMs) override;
    MusicState musicState(std::int64_t nowMs) override;
    std::optional<BatteryReading> battery() override;
    std::optional<double> idleSeconds() override;
    void nextMeetingMs(std::int64_t nowMs, std::function<void(std::int64_t)> answer) override;

private:
    Sources m_sources;
    MeetingListening m_meeting;
    MusicTiming m_music;
};

}
