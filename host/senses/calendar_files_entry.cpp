/*
 * Exports the module's factory under an unmangled C name, so it can be looked up by that name at
 * run time; release() passes ownership to the caller.
 */
#include "host/senses/calendar_files.h"
#include "host/senses/ics_calendar.h"

#include <QtGlobal>
#include <memory>

// The module's entry point (calendar_files.h).
extern "C" Q_DECL_EXPORT pemmo::CalendarSource* pemmoMakeCalendarFiles(
    std::function<QStringList()> paths, std::function<QStringList()> ownAddresses)
{
    return std::make_unique<pemmo::IcsCalendar>(std::move(paths), std::move(ownAddresses)).release();
}
