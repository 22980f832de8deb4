#pragma once

#include "host/senses/calendar_event.h"
#include "host/senses/desk_senses.h"

namespace pemmo::test {

// Senses the test sets by hand.
class FakeSenses final : public DeskSenses {
public:
    bool inCall(std::int64_t) override { return call; }
    MusicState musicState(std::int64_t) override { return music; }
    std::optional<BatteryReading> battery() override { return batteryReading; }
    std::optional<double> idleSeconds() override { return idle; }
    void nextMeetingMs(std::int64_t, std::function<void(std::int64_t)> answer) override { answer(nextMeeting); }

    bool call = false;
    MusicState music;
    std::optional<BatteryReading> batteryReading;
    std::optional<double> idle;
    std::int64_t nextMeeting = 0;
};

// A calendar that can be read, or not, and holds the events the test gives it. It is
// read on the calendar's own thread: set it while no question is under way.
class FakeCalendarSource final : public CalendarSource {
public:
    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t, std::int64_t) override
    {
        if (!readable)
            return std::nullopt;
        return events;
    }

    bool readable = false;
    std::vector<CalendarEvent> events;
};

}
