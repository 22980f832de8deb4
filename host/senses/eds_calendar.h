#pragma once

#include "host/senses/desktop_calendar.h"

#include <QStringList>
#include <memory>

namespace pemmo {

// The desktop's calendars as Evolution Data Server keeps them (local calendars and the
// online accounts' calendars alike), over the session bus. The connection is made at
// the first question and kept; events are asked afresh every time. Not readable where
// the desktop has no such server. Built into the desktop calendar's module alone.
class EdsCalendar final : public DesktopCalendar {
public:
    EdsCalendar();
    ~EdsCalendar() override;
    EdsCalendar(const EdsCalendar&) = delete;
    EdsCalendar& operator=(const EdsCalendar&) = delete;

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;

    QStringList ownAddresses() override;

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

}
