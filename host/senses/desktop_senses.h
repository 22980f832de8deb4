#pragma once

#include "host/senses/battery_source.h"
#include "host/senses/camera_use.h"
#include "host/senses/calendar_program.h"
#include "host/senses/desk_calendar.h"
#include "host/senses/idle_time.h"
#include "host/senses/module_audio_activity.h"
#include "host/senses/system_desk_senses.h"

#include <QStringList>
#include <functional>
#include <mutex>

namespace pemmo {

// The host settings the senses read, each asked afresh at every use.
struct SenseSettings {
    // `deskMeetings`: the user turned meetings on.
    std::function<bool()> meetingsOn;
    // `deskCalendarFiles`: the .ics files and folders the user named.
    std::function<QStringList()> calendarFiles;
};

// The senses of this computer: the sound server, the process table, the power daemon or
// the kernel's power supplies, the X display, and the desktop's calendars with the
// iCalendar files the user named (whose own attendee entries are known by the mail
// identities the desktop's calendar server keeps), each read by a program of its own.
class DesktopSenses {
public:
    explicit DesktopSenses(SenseSettings settings);
    DesktopSenses(const DesktopSenses&) = delete;
    DesktopSenses& operator=(const DesktopSenses&) = delete;

    DeskSenses& senses() { return m_senses; }
    DeskCalendar& calendar() { return m_calendar; }

private:
    // What the files' program takes: the user's addresses and the files named when the
    // calendar last read the settings; none when no file is named. On the calendar's thread.
    std::optional<QStringList> calendarFilesArguments() const;

    SenseSettings m_settings;
    mutable std::mutex m_filesMutex;
    QStringList m_calendarFiles;
    ModuleAudioActivity m_audio;
    ProcCameraUse m_camera;
    SysfsBattery m_sysfsBattery;
    UPowerBattery m_battery;
    X11IdleTime m_idle;
    // The user's addresses the desktop's calendars last told; on the calendar's thread.
    QStringList m_ownAddresses;
    CalendarProgram m_desktopCalendars;
    CalendarProgram m_files;
    DeskCalendar m_calendar;
    SystemDeskSenses m_senses;
};

}
