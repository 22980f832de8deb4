#pragma once

#include "host/senses/calendar_event.h"

#include <QStringList>
#include <functional>

namespace pemmo {

// The module that reads the iCalendar files the user names (ics_calendar.h), and its one
// entry point: a function that makes that calendar, which the caller owns; it takes what
// IcsCalendar's constructor takes. A module of its own, so the iCalendar library is
// loaded once meetings are on and files are named, not by every pet.
inline constexpr char calendarFilesModule[] = "pemmo-calendar-files.so";
inline constexpr char calendarFilesEntry[] = "pemmoMakeCalendarFiles";
using MakeCalendarFiles = CalendarSource* (*)(
    std::function<QStringList()> paths, std::function<QStringList()> ownAddresses);

}
