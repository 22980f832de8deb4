/*
 * Turns libical's times and events into the program's milliseconds and event flags. Own addresses
 * should pass through normalised() first, because describe() looks for exact matches with attendee
 * addresses that addressOf() has trimmed, stripped of their scheme and lowered.
 */
#include "host/senses/ical_reading.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace pemmo::icalReading {

namespace {

QString addressOf(icalproperty* attendee)
{
    QString address = QString::fromUtf8(icalproperty_get_attendee(attendee)).trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toLower();
}

bool declinedByUser(icalcomponent* event, const QStringList& ownAddresses)
{
    // The walk's cursor lives inside the event, so the loop must not start another property walk
    // on it.
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        if (!ownAddresses.contains(addressOf(attendee)))
            continue;
        const icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        // The first matching entry decides; one without a status counts as not declined.
        return status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
    }
    return false;
}

}

std::optional<std::int64_t> msOf(const icaltimetype& time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    // A date skips this even when it has a zone, so an all-day event starts at the user's
    // midnight, not the zone's.
    if (time.zone && !time.is_date)
        return static_cast<std::int64_t>(icaltime_as_timet_with_zone(time, time.zone)) * 1000;
    const QDate date(time.year, time.month, time.day);
    const QTime clock = time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
    const QDateTime local(date, clock, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

CalendarEvent describe(icalcomponent* event, const QStringList& ownAddresses)
{
    CalendarEvent described;
    described.allDay = icalcomponent_get_dtstart(event).is_date;
    described.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    described.declinedByUser = declinedByUser(event, ownAddresses);
    return described;
}

QStringList normalised(const QStringList& addresses)
{
    QStringList lowered;
    for (const QString& address : addresses)
        lowered.push_back(address.trimmed().toLower());
    return lowered;
}

}
