#pragma once

#include "host/senses/calendar_event.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pemmo {

// Calendars in iCalendar files the user names: each entry a .ics file or a folder whose
// .ics files are read (not its subfolders). Repeating events are expanded, time zones
// come from the file or the system's zone database, and times without a zone are local.
// Read afresh on every question; readable when at least one named file opens and parses.
class IcsCalendar final : public CalendarSource {
public:
    // `paths` is asked on every question, so a changed setting holds at once;
    // `ownAddresses` are the user's mail addresses, by which the user's own attendee
    // entry is known.
    IcsCalendar(std::function<QStringList()> paths, std::function<QStringList()> ownAddresses);

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;

    // The occurrences of one iCalendar text; none when it does not parse. Repeats are
    // made only around the span, and at most a budget's worth of them (what the budget
    // cannot pay for is left out); one question shares one budget over its files.
    [[nodiscard]] static std::optional<std::vector<CalendarEvent>> parse(
        const QByteArray& text, std::int64_t fromMs, std::int64_t toMs, const QStringList& ownAddresses);
    [[nodiscard]] static std::optional<std::vector<CalendarEvent>> parse(
        const QByteArray& text, std::int64_t fromMs, std::int64_t toMs, const QStringList& ownAddresses, int& budget);

    // Occurrences made per question, over every event of every file: a week of meetings
    // every minute, and far more than anyone's half hour holds.
    static constexpr int mostWorkPerQuestion = 20'000;

private:
    std::function<QStringList()> m_paths;
    std::function<QStringList()> m_ownAddresses;
    bool m_saidTooMuch = false;
};

}
