#pragma once

#include "host/senses/calendar_event.h"
#include "host/senses/calendar_read.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace pemmo {

class Clock;

// A calendar read by a program of the pet's own (pemmo-desktop-calendar,
// pemmo-calendar-files) rather than in the pet: no calendar, however it is made
// (repeats that never match, a zone that changes every second), can then hold the pet
// or its end. A read that takes longer than its time is ended, said once, and that
// calendar left alone for a while; cancel() ends a read at once, from any thread.
class CalendarProgram final : public CalendarSource {
public:
    struct Limits {
        // The longest a read may take, from the program's start.
        int mostTimeMs = 10'000;
        // How long a calendar rests after a read that took too long or failed.
        std::int64_t restAfterFailureMs = 15 * 60 * 1000;
        // How long it rests after a read that found it unreadable (no server, no file).
        std::int64_t restAfterUnreadableMs = 0;
    };

    // `program` is the program's path. `arguments` gives what its command line takes after
    // the span, asked at each question on the calendar's thread; none for nothing to read.
    // `onRead` (may be empty) hears every read, on that thread. The clock is borrowed.
    CalendarProgram(QString program, std::function<std::optional<QStringList>()> arguments, const Clock& clock,
        Limits limits, std::function<void(const CalendarRead&)> onRead = {});

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;
    void cancel() override;

    // A program of the pet's: in its private folder, beside its modules.
    [[nodiscard]] static QString ownProgram(const char* name);

private:
    void rest(std::int64_t ms);

    QString m_program;
    std::function<std::optional<QStringList>()> m_arguments;
    const Clock& m_clock;
    Limits m_limits;
    std::function<void(const CalendarRead&)> m_onRead;
    std::int64_t m_restUntilMs = 0;
    bool m_saidFailure = false;
    std::atomic<bool> m_cancelled = false;
    // The program reading now, 0 when none; killed by cancel().
    std::atomic<qint64> m_running = 0;
};

}
