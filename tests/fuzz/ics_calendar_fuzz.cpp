// A calendar file the user names: any text, read for a half-hour span.
#include "host/senses/ics_calendar.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    // 2024-03-05 10:00:00 UTC.
    constexpr std::int64_t fromMs = 1'709'632'800'000;
    constexpr std::int64_t toMs = fromMs + meetingWindowMs;
    // libical reads the text up to its first zero byte.
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<std::vector<CalendarEvent>> events = IcsCalendar::parse(text, fromMs, toMs, { QStringLiteral("me@example.org") });
    if (!events)
        return 0;
    for (const CalendarEvent& event : *events)
        fuzz::require(!event.startMs || *event.startMs <= toMs, "no occurrence starts after the span");
    (void)nextMeetingStartMs(*events, fromMs);
    return 0;
}
