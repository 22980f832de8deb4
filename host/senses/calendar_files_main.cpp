// pemmo-calendar-files: reads the iCalendar files the user names for the pet, in a
// process of its own (calendar_program.h).
//
//     pemmo-calendar-files <from ms> <to ms> [--me <address>]... [--] <file or folder>...
//
// `--me` names the user's mail addresses, by which the user's own attendee entries are known.
#include "host/senses/calendar_read.h"
#include "host/senses/ics_calendar.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const std::optional<pemmo::CalendarQuestion> question = pemmo::calendarQuestionOf(QCoreApplication::arguments().mid(1));
    if (!question)
        return 2;
    QStringList ownAddresses;
    QStringList paths;
    for (qsizetype i = 0; i < question->rest.size(); ++i) {
        const QString& argument = question->rest[i];
        if (argument == QLatin1String("--me") && i + 1 < question->rest.size()) {
            ownAddresses << question->rest[++i];
        } else if (argument == QLatin1String("--")) {
            paths << question->rest.mid(i + 1);
            break;
        } else {
            paths << argument;
        }
    }
    pemmo::IcsCalendar calendar([&] { return paths; }, [&] { return ownAddresses; });
    const std::optional<std::vector<pemmo::CalendarEvent>> events = calendar.eventsBetween(question->fromMs, question->toMs);
    return pemmo::answerCalendarRead({ events.has_value(), events.value_or(std::vector<pemmo::CalendarEvent> {}), {} });
}
