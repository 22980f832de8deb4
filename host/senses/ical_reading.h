#pragma once

#include "host/senses/calendar_event.h"

#include <QStringList>
#include <libical/ical.h>

// What the calendars of every kind read from an iCalendar event the same way.
namespace pemmo::icalReading {

// Milliseconds since 1970 of a calendar time; a date alone is its local midnight, a time
// without a zone is local. None for a null or invalid time.
std::optional<std::int64_t> msOf(const icaltimetype& time);

// What one event says of itself, its start left out. `ownAddresses` are the user's
// lower-case mail addresses, by which the user's own attendee entry is known.
CalendarEvent describe(icalcomponent* event, const QStringList& ownAddresses);

// Addresses trimmed and in lower case, as `describe` compares them.
QStringList normalised(const QStringList& addresses);

}
