#pragma once

#include "host/senses/calendar_event.h"

#include <QStringList>
#include <memory>

namespace pemmo {

// The desktop's calendars as Evolution Data Server keeps them (local calendars and the
// online accounts' calendars alike), over the session bus. The connection is made at
// the first question and kept; events are asked afresh every time. Not readable where
// the desktop has no such server. Built into the desktop calendar's program alone
// (desktop_calendar_main.cpp): the pet itself never loads the server's libraries.
class EdsCalendar final : public CalendarSource {
public:
    EdsCalendar();
    ~EdsCalendar() override;
    EdsCalendar(const EdsCalendar&) = delete;
    EdsCalendar& operator=(const EdsCalendar&) = delete;

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;

    // The user's mail addresses the server knows: its mail identities and the calendars' owners.
    QStringList ownAddresses();

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

}
