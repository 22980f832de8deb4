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

    // The occurrences of one iCalendar text; none when it does not parse.
    [[nodiscard]] static std::optional<std::vector<CalendarEvent>> parse(
        const QByteArray& text, std::int64_t fromMs, std::int64_t toMs, const QStringList& ownAddresses);

private:
    std::function<QStringList()> m_paths;
    std::function<QStringList()> m_ownAddresses;
};

}
