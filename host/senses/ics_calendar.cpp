#include "host/senses/ics_calendar.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace pemmo {

namespace {

// A calendar file larger than this is not read: no user's calendar comes near it.
constexpr qint64 largestFileBytes = 64 * 1024 * 1024;
// A repeating rule stops being expanded after this many occurrences.
constexpr int mostOccurrences = 100'000;

using ComponentPtr = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;
using RecurrencePtr = std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)>;

// Milliseconds since 1970 of a time of the calendar; a date alone is its local midnight,
// a time without a zone is local.
std::optional<std::int64_t> msOf(const icaltimetype& time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    if (time.zone && !time.is_date)
        return static_cast<std::int64_t>(icaltime_as_timet_with_zone(time, time.zone)) * 1000;
    const QDate date(time.year, time.month, time.day);
    const QTime clock = time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
    const QDateTime local(date, clock, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

QString addressOf(icalproperty* attendee)
{
    QString address = QString::fromUtf8(icalproperty_get_attendee(attendee)).trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toLower();
}

bool declinedByUser(icalcomponent* event, const QStringList& ownAddresses)
{
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        if (!ownAddresses.contains(addressOf(attendee)))
            continue;
        const icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        return status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
    }
    return false;
}

// What one event says of itself, before its start is known.
CalendarEvent describe(icalcomponent* event, const QStringList& ownAddresses)
{
    CalendarEvent described;
    described.allDay = icalcomponent_get_dtstart(event).is_date;
    described.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    described.declinedByUser = declinedByUser(event, ownAddresses);
    return described;
}

std::string keyOf(icalcomponent* event, std::int64_t startMs)
{
    const char* uid = icalcomponent_get_uid(event);
    return std::string(uid ? uid : "") + '\n' + std::to_string(startMs);
}

// The starts of a repeating event's occurrences up to `toMs`, its rules and extra dates;
// excluded dates left out. A single event's own start.
std::vector<std::int64_t> startsOf(icalcomponent* event, std::int64_t toMs)
{
    std::vector<std::int64_t> starts;
    const icaltimetype first = icalcomponent_get_dtstart(event);
    const std::optional<std::int64_t> firstMs = msOf(first);
    if (!firstMs)
        return starts;
    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule)
        starts.push_back(*firstMs);
    for (; rule; rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const RecurrencePtr occurrences(icalrecur_iterator_new(icalproperty_get_rrule(rule), first), &icalrecur_iterator_free);
        if (!occurrences)
            continue;
        for (int i = 0; i < mostOccurrences; ++i) {
            icaltimetype next = icalrecur_iterator_next(occurrences.get());
            if (icaltime_is_null_time(next))
                break;
            next.zone = first.zone;
            const std::optional<std::int64_t> nextMs = msOf(next);
            if (!nextMs || *nextMs > toMs)
                break;
            if (!icalproperty_recurrence_is_excluded(event, const_cast<icaltimetype*>(&first), &next))
                starts.push_back(*nextMs);
        }
    }
    for (icalproperty* extra = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); extra;
         extra = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        icaltimetype date = icalproperty_get_rdate(extra).time;
        if (!date.zone)
            date.zone = first.zone;
        if (const std::optional<std::int64_t> ms = msOf(date))
            starts.push_back(*ms);
    }
    return starts;
}

std::optional<std::int64_t> endOf(icalcomponent* event, std::int64_t startMs)
{
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const icaltimetype end = icalcomponent_get_dtend(event);
    const std::optional<std::int64_t> startOwn = msOf(start);
    const std::optional<std::int64_t> endOwn = msOf(end);
    if (!startOwn || !endOwn || *endOwn < *startOwn)
        return startMs;
    return startMs + (*endOwn - *startOwn);
}

}

IcsCalendar::IcsCalendar(std::function<QStringList()> paths, std::function<QStringList()> ownAddresses)
    : m_paths(std::move(paths))
    , m_ownAddresses(std::move(ownAddresses))
{
}

std::optional<std::vector<CalendarEvent>> IcsCalendar::parse(
    const QByteArray& text, std::int64_t fromMs, std::int64_t toMs, const QStringList& ownAddresses)
{
    const ComponentPtr root(icalparser_parse_string(text.constData()), &icalcomponent_free);
    if (!root)
        return std::nullopt;
    std::vector<icalcomponent*> events;
    if (icalcomponent_isa(root.get()) == ICAL_VEVENT_COMPONENT)
        events.push_back(root.get());
    for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
        events.push_back(event);

    // A changed occurrence of a repeating event stands in for the one the rule makes.
    std::set<std::string> replaced;
    for (icalcomponent* event : events) {
        if (const std::optional<std::int64_t> original = msOf(icalcomponent_get_recurrenceid(event)))
            replaced.insert(keyOf(event, *original));
    }

    QStringList lowered;
    for (const QString& address : ownAddresses)
        lowered.push_back(address.trimmed().toLower());
    std::vector<CalendarEvent> found;
    for (icalcomponent* event : events) {
        const bool isChange = !icaltime_is_null_time(icalcomponent_get_recurrenceid(event));
        const CalendarEvent described = describe(event, lowered);
        const std::vector<std::int64_t> starts = startsOf(event, toMs);
        if (starts.empty() && icaltime_is_null_time(icalcomponent_get_dtstart(event))) {
            found.push_back(described);
            continue;
        }
        for (const std::int64_t start : starts) {
            if (!isChange && replaced.contains(keyOf(event, start)))
                continue;
            const std::optional<std::int64_t> end = endOf(event, start);
            if (start > toMs || (end && *end < fromMs))
                continue;
            CalendarEvent occurrence = described;
            occurrence.startMs = start;
            found.push_back(occurrence);
        }
    }
    return found;
}

std::optional<std::vector<CalendarEvent>> IcsCalendar::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    QStringList files;
    for (const QString& path : m_paths()) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir folder(path);
            for (const QString& name : folder.entryList({ QStringLiteral("*.ics") }, QDir::Files | QDir::Readable, QDir::Name))
                files.push_back(folder.filePath(name));
        } else {
            files.push_back(path);
        }
    }

    const QStringList ownAddresses = m_ownAddresses ? m_ownAddresses() : QStringList {};
    std::optional<std::vector<CalendarEvent>> all;
    for (const QString& path : files) {
        QFile file(path);
        if (file.size() > largestFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<std::vector<CalendarEvent>> events = parse(file.readAll(), fromMs, toMs, ownAddresses);
        if (!events)
            continue;
        if (!all)
            all.emplace();
        all->insert(all->end(), events->begin(), events->end());
    }
    return all;
}

}
