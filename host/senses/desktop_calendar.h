#pragma once

#include "host/senses/calendar_event.h"

#include <QStringList>

namespace pemmo {

// The desktop's calendar server as a calendar. It is built as a module of its own
// (desktopCalendarModule), so the server's client libraries are loaded only once the
// calendar is first read, not by a pet whose meetings are off.
class DesktopCalendar : public CalendarSource {
public:
    // The user's mail addresses the server knows: its mail identities and the calendars' owners.
    virtual QStringList ownAddresses() = 0;
};

// The module's file, and its one entry point: a function that makes a calendar, which the
// caller owns.
inline constexpr char desktopCalendarModule[] = "pemmo-desktop-calendar.so";
inline constexpr char desktopCalendarEntry[] = "pemmoMakeDesktopCalendar";
using MakeDesktopCalendar = DesktopCalendar* (*)();

}
