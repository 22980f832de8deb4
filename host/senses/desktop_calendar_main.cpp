// pemmo-desktop-calendar: reads the desktop's calendars (Evolution Data Server) for the
// pet, in a process of its own (calendar_program.h), with the user's mail addresses the
// server knows.
//
//     pemmo-desktop-calendar <from ms> <to ms>
#include "host/senses/calendar_read.h"
#include "host/senses/eds_calendar.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const std::optional<pemmo::CalendarQuestion> question = pemmo::calendarQuestionOf(QCoreApplication::arguments().mid(1));
    if (!question)
        return 2;
    pemmo::EdsCalendar calendar;
    const std::optional<std::vector<pemmo::CalendarEvent>> events = calendar.eventsBetween(question->fromMs, question->toMs);
    return pemmo::answerCalendarRead(
        { events.has_value(), events.value_or(std::vector<pemmo::CalendarEvent> {}), events ? calendar.ownAddresses() : QStringList {} });
}
