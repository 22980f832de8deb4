#include "host/senses/ics_calendar.h"

#include "host/senses/ical_reading.h"
#include "toolkit/regular_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace pemmo {

using icalReading::describe;
using icalReading::msOf;

namespace {

// A calendar file larger than this is not read: no user's calendar comes near it.
constexpr qint64 largestFileBytes = 64 * 1024 * 1024;
// An occurrence that began this long before the span asked about is not looked for.
constexpr std::int64_t longestLookBackMs = 24 * 60 * 60 * 1000;

using ComponentPtr = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;
using RecurrencePtr = std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)>;

std::string keyOf(icalcomponent* event, std::int64_t startMs)
{
    const char* uid = icalcomponent_get_uid(event);
    return std::string(uid ? uid : "") + '\n' + std::to_string(startMs);
}

int countOf(icalcomponent* event, icalproperty_kind kind)
{
    int count = 0;
    for (icalproperty* property = icalcomponent_get_first_property(event, kind); property;
         property = icalcomponent_get_next_property(event, kind))
        ++count;
    return count;
}

// The calendar time of `ms` as `like` tells it: in its zone, or local when it has none.
icaltimetype timeLike(std::int64_t ms, const icaltimetype& like)
{
    if (like.zone)
        return icaltime_from_timet_with_zone(static_cast<time_t>(ms / 1000), like.is_date, like.zone);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    icaltimetype time = like;
    time.year = local.date().year();
    time.month = local.date().month();
    time.day = local.date().day();
    if (!like.is_date) {
        time.hour = local.time().hour();
        time.minute = local.time().minute();
        time.second = local.time().second();
    }
    return time;
}

std::optional<std::int64_t> lengthOf(icalcomponent* event)
{
    const std::optional<std::int64_t> start = msOf(icalcomponent_get_dtstart(event));
    const std::optional<std::int64_t> end = msOf(icalcomponent_get_dtend(event));
    if (!start || !end || *end < *start)
        return std::nullopt;
    return *end - *start;
}

// The starts of a repeating event's occurrences from a little before `fromMs` up to
// `toMs`, by its rules and extra dates, excluded dates left out; a single event's own
// start. A rule is started at the span rather than at the event's first start where it
// can be (not with a count of occurrences), and every occurrence made costs the
// budget, by the number of excluded dates it is checked against.
std::vector<std::int64_t> startsOf(icalcomponent* event, std::int64_t fromMs, std::int64_t toMs, int& budget)
{
    std::vector<std::int64_t> starts;
    const icaltimetype first = icalcomponent_get_dtstart(event);
    const std::optional<std::int64_t> firstMs = msOf(first);
    if (!firstMs)
        return starts;
    const std::int64_t earliestMs = fromMs - std::min(lengthOf(event).value_or(0), longestLookBackMs);
    const int stepCost = 1 + countOf(event, ICAL_EXDATE_PROPERTY);
    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule)
        starts.push_back(*firstMs);
    for (; rule && budget > 0; rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        const RecurrencePtr occurrences(icalrecur_iterator_new(recurrence, first), &icalrecur_iterator_free);
        if (!occurrences)
            continue;
        if (recurrence.count == 0 && earliestMs > *firstMs)
            (void)icalrecur_iterator_set_start(occurrences.get(), timeLike(earliestMs, first));
        while (budget > 0) {
            budget -= stepCost;
            icaltimetype next = icalrecur_iterator_next(occurrences.get());
            if (icaltime_is_null_time(next))
                break;
            next.zone = first.zone;
            const std::optional<std::int64_t> nextMs = msOf(next);
            if (!nextMs || *nextMs > toMs)
                break;
            if (*nextMs >= earliestMs && !icalproperty_recurrence_is_excluded(event, const_cast<icaltimetype*>(&first), &next))
                starts.push_back(*nextMs);
        }
    }
    for (icalproperty* extra = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); extra && budget > 0;
         extra = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        --budget;
        icaltimetype date = icalproperty_get_rdate(extra).time;
        if (!date.zone)
            date.zone = first.zone;
        if (const std::optional<std::int64_t> ms = msOf(date))
            starts.push_back(*ms);
    }
    return starts;
}

std::int64_t endOf(icalcomponent* event, std::int64_t startMs)
{
    return startMs + lengthOf(event).value_or(0);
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
    int budget = mostWorkPerQuestion;
    return parse(text, fromMs, toMs, ownAddresses, budget);
}

std::optional<std::vector<CalendarEvent>> IcsCalendar::parse(
    const QByteArray& text, std::int64_t fromMs, std::int64_t toMs, const QStringList& ownAddresses, int& budget)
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
        const std::vector<std::int64_t> starts = startsOf(event, fromMs, toMs, budget);
        if (starts.empty() && icaltime_is_null_time(icalcomponent_get_dtstart(event))) {
            found.push_back(described);
            continue;
        }
        for (const std::int64_t start : starts) {
            if (!isChange && replaced.contains(keyOf(event, start)))
                continue;
            if (start > toMs || endOf(event, start) < fromMs)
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
    int budget = mostWorkPerQuestion;
    const OutsideFileReader reader("Calendar", largestFileBytes);
    for (const QString& path : files) {
        const Result<QByteArray> text = reader.read(path);
        if (!text)
            continue;
        const std::optional<std::vector<CalendarEvent>> events = parse(*text, fromMs, toMs, ownAddresses, budget);
        if (!events)
            continue;
        if (!all)
            all.emplace();
        all->insert(all->end(), events->begin(), events->end());
    }
    if (budget <= 0 && !m_saidTooMuch) {
        m_saidTooMuch = true;
        qWarning("Calendar: the calendars repeat more than can be read for one question; the rest is left out");
    }
    return all;
}

}
