#pragma once

#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pemmo {

// What the host knows of the computer around the pet: calls, music, the battery,
// idle time and the next meeting. Every answer is read afresh; the sources keep only
// the timing state that calls and music need. Times are wall-clock milliseconds since 1970.
class DeskSenses {
public:
    virtual ~DeskSenses() = default;

    // A call is on: a meeting program captures the microphone (or did lately and still
    // sounds), or else some camera is in use. The call check asks every 2 s.
    virtual bool inCall(std::int64_t nowMs) = 0;
    // Music or spoken audio playing; asked whenever the desk asks, also during a call so
    // that the timing holds through it.
    virtual MusicState musicState(std::int64_t nowMs) = 0;
    // The internal battery; none on a machine without one.
    virtual std::optional<BatteryReading> battery() = 0;
    // Seconds since the user's last input; none when the display cannot tell.
    virtual std::optional<double> idleSeconds() = 0;
    // The start of the next meeting within 30 minutes, ms since 1970; 0 for none, also
    // while meetings are off. The calendars take their time: the answer may come later.
    virtual void nextMeetingMs(std::int64_t nowMs, std::function<void(std::int64_t startMs)> answer) = 0;
};

// The answers of a computer that tells nothing: no call, silence, no battery, no idle
// time, no meeting.
class NeutralDeskSenses final : public DeskSenses {
public:
    bool inCall(std::int64_t) override { return false; }
    MusicState musicState(std::int64_t) override { return MusicState::notPlaying(); }
    std::optional<BatteryReading> battery() override { return std::nullopt; }
    std::optional<double> idleSeconds() override { return std::nullopt; }
    void nextMeetingMs(std::int64_t, std::function<void(std::int64_t)> answer) override { answer(0); }
};

}
