#include "host/senses/ics_calendar.h"

#include "host/senses/ical_reading.h"
#include "toolkit/regular_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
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
// The parser holds many times a text's size, so a large file is read a slice of events
// at a time, each slice with the file's time zones: this many events, or this much text.
constexpr std::size_t eventsPerSlice = 256;
constexpr qsizetype sliceBytes = 1024 * 1024;
// Time zones a calendar may bring into each slice: a few dozen zones, no more.
constexpr qsizetype mostZoneBytes = 256 * 1024;
// An event this large (an attachment kept inside, say) is left out.
constexpr qsizetype largestEventBytes = 4 * 1024 * 1024;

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

// The occurrences of a calendar's events within a span, event by event. A changed
// occurrence of a repeating event stands in for the one the rule makes, wherever in the
// calendar either comes.
class Occurrences {
public:
    Occurrences(std::int64_t fromMs, std::int64_t toMs, QStringList ownAddresses)
        : m_fromMs(fromMs)
        , m_toMs(toMs)
        , m_ownAddresses(std::move(ownAddresses))
    {
    }

    // Every event costs the budget, a repeating one by the occurrences it makes too.
    void take(icalcomponent* event, int& budget)
    {
        --budget;
        const icaltimetype original = icalcomponent_get_recurrenceid(event);
        const bool isChange = !icaltime_is_null_time(original);
        if (const std::optional<std::int64_t> originalMs = msOf(original))
            m_replaced.insert(keyOf(event, *originalMs));
        const CalendarEvent described = describe(event, m_ownAddresses);
        const std::vector<std::int64_t> starts = startsOf(event, m_fromMs, m_toMs, budget);
        if (starts.empty() && icaltime_is_null_time(icalcomponent_get_dtstart(event))) {
            m_made.push_back({ described, {} });
            return;
        }
        for (const std::int64_t start : starts) {
            if (start > m_toMs || endOf(event, start) < m_fromMs)
                continue;
            CalendarEvent occurrence = described;
            occurrence.startMs = start;
            m_made.push_back({ occurrence, isChange ? std::string() : keyOf(event, start) });
        }
    }

    std::vector<CalendarEvent> found() const
    {
        std::vector<CalendarEvent> out;
        out.reserve(m_made.size());
        for (const Made& made : m_made) {
            if (made.ruleKey.empty() || !m_replaced.contains(made.ruleKey))
                out.push_back(made.event);
        }
        return out;
    }

private:
    struct Made {
        CalendarEvent event;
        // Of an occurrence a rule made, what a change of it would name; empty otherwise.
        std::string ruleKey;
    };

    std::int64_t m_fromMs;
    std::int64_t m_toMs;
    QStringList m_ownAddresses;
    std::vector<Made> m_made;
    std::set<std::string> m_replaced;
};

bool isNamed(QByteArrayView name, const char* wanted)
{
    return qstrnicmp(name.data(), name.size(), wanted, -1) == 0;
}

bool startsWithWord(QByteArrayView line, const char* word)
{
    const auto length = static_cast<qsizetype>(std::strlen(word));
    return line.size() >= length && qstrnicmp(line.data(), word, static_cast<size_t>(length)) == 0;
}

// The components of an iCalendar text below its calendar (or standing alone), as the
// pieces of the text they span, found by their BEGIN and END lines: a folded line goes
// on with a blank, so these always start a line. `each` takes the component's name and
// text and says whether to go on; false when the text holds no component at all.
bool forEachComponent(QByteArrayView text, const std::function<bool(QByteArrayView name, QByteArrayView piece)>& each)
{
    bool anyComponent = false;
    int depth = 0;
    bool inCalendar = false;
    qsizetype pieceStart = -1;
    QByteArrayView pieceName;
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        const qsizetype newline = text.indexOf('\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? text.size() : newline + 1;
        const QByteArrayView line = text.sliced(lineStart, lineEnd - lineStart).trimmed();
        if (startsWithWord(line, "BEGIN:")) {
            const QByteArrayView name = line.sliced(6);
            anyComponent = true;
            if (depth == 0 && isNamed(name, "VCALENDAR")) {
                inCalendar = true;
            } else if (pieceStart < 0 && depth == (inCalendar ? 1 : 0)) {
                pieceStart = lineStart;
                pieceName = name;
            }
            ++depth;
        } else if (startsWithWord(line, "END:") && depth > 0) {
            --depth;
            if (pieceStart >= 0 && depth == (inCalendar ? 1 : 0)) {
                if (!each(pieceName, text.sliced(pieceStart, lineEnd - pieceStart)))
                    return true;
                pieceStart = -1;
            }
            if (depth == 0)
                inCalendar = false;
        }
        lineStart = lineEnd;
    }
    return anyComponent;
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
    QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const bool isCalendar = forEachComponent(text, [&head](QByteArrayView name, QByteArrayView piece) {
        if (isNamed(name, "VTIMEZONE") && head.size() + piece.size() <= mostZoneBytes)
            head += piece;
        return true;
    });
    if (!isCalendar)
        return std::nullopt;

    Occurrences occurrences(fromMs, toMs, icalReading::normalised(ownAddresses));
    QByteArray slice = head;
    std::size_t inSlice = 0;
    const auto readSlice = [&] {
        if (inSlice == 0)
            return;
        slice += "END:VCALENDAR\r\n";
        const ComponentPtr root(icalparser_parse_string(slice.constData()), &icalcomponent_free);
        for (icalcomponent* event = root ? icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT) : nullptr;
             event && budget > 0; event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
            occurrences.take(event, budget);
        slice = head;
        inSlice = 0;
    };
    // What the budget cannot pay for is never parsed.
    (void)forEachComponent(text, [&](QByteArrayView name, QByteArrayView piece) {
        if (!isNamed(name, "VEVENT"))
            return true;
        if (piece.size() > largestEventBytes) {
            --budget;
            return budget > 0;
        }
        slice += piece;
        if (++inSlice == eventsPerSlice || slice.size() - head.size() >= sliceBytes)
            readSlice();
        return budget > 0;
    });
    readSlice();
    return occurrences.found();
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
