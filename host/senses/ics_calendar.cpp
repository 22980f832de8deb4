#include "host/senses/ics_calendar.h"

#include "host/senses/ical_reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <set>
#include <string>

namespace pemmo {

using icalReading::describe;
using icalReading::msOf;

namespace {

// A calendar file larger than this is not read: no user's calendar comes near it.
constexpr qint64 largestFileBytes = 64 * 1024 * 1024;
// A repeating rule stops being expanded after this many occurrences.
constexpr int mostOccurrences = 100'000;

using ComponentPtr = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;
using RecurrencePtr = std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)>;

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

    const QStringList lowered = icalReading::normalised(ownAddresses);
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
