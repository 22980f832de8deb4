/*
 * Turns epoch milliseconds into local day numbers and hours, using the system's time zone.
 */
#include "toolkit/local_day.h"

#include <QDateTime>

namespace pemmo {

namespace {

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    // Division truncates toward zero, so -1 ms would land in day 0; the correction gives day -1.
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

}

std::int64_t localDayOf(std::int64_t ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const std::int64_t offsetMs = static_cast<std::int64_t>(local.offsetFromUtc()) * 1000;
    return floorDiv(ms + offsetMs, msPerDay);
}

int localHourOf(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).time().hour();
}

}
