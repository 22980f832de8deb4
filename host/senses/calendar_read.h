#pragma once

#include "host/senses/calendar_event.h"

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// What a calendar program (calendar_program.h) read and hands the pet on its output, as
// one JSON object: {"readable": bool, "events": [[start ms or null, all day, cancelled,
// declined by the user], ...], "me": [the user's addresses the calendar knows]}.
struct CalendarRead {
    bool readable = false;
    std::vector<CalendarEvent> events;
    QStringList ownAddresses;

    bool operator==(const CalendarRead&) const = default;
};

[[nodiscard]] std::string encodeCalendarRead(const CalendarRead& read);
// None for a text that is not such an object; events that cannot be read are left out.
[[nodiscard]] std::optional<CalendarRead> decodeCalendarRead(std::string_view text);

// A calendar program's command line: the span asked about in ms since 1970, then what
// its calendar takes.
struct CalendarQuestion {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    QStringList rest;
};
[[nodiscard]] QStringList calendarArguments(const CalendarQuestion& question);
// None (and a line on the error output) for a command line that is no such question.
[[nodiscard]] std::optional<CalendarQuestion> calendarQuestionOf(const QStringList& arguments);
// Writes the read to the output, as a calendar program answers; the program's exit code.
int answerCalendarRead(const CalendarRead& read);

}
