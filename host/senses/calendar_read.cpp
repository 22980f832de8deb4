/*
 * Defines both directions of the talk between the pet and its calendar programs. The pet builds a
 * command line from a question and the program parses it back; the program then prints its read as
 * one line of JSON, which the pet decodes. Encoder and decoder share the key names and the order
 * of an event's four fields, so a change to one needs the same change in the other. Decoding is
 * strict about the outer object and lenient about the entries inside.
 */
#include "host/senses/calendar_read.h"

#include "toolkit/json_read.h"

#include <cstdio>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr const char* readableKey = "readable";
constexpr const char* eventsKey = "events";
constexpr const char* ownKey = "me";

// Twenty thousand occurrences and a few addresses: far less than this.
constexpr std::size_t largestReadBytes = 16u * 1024u * 1024u;

// Expects exactly [start, all day, cancelled, declined], such as [1000,true,false,false]. A null
// start is a valid event without one, but any other start that gives no integer drops the event,
// so that it cannot pass for one without a start.
std::optional<CalendarEvent> eventOf(const Json& entry)
{
    if (!entry.is_array() || entry.size() != 4 || !entry[1].is_boolean() || !entry[2].is_boolean() || !entry[3].is_boolean())
        return std::nullopt;
    CalendarEvent event;
    if (!entry[0].is_null()) {
        event.startMs = jsonread::intOf(entry[0]);
        if (!event.startMs)
            return std::nullopt;
    }
    event.allDay = entry[1].get<bool>();
    event.cancelled = entry[2].get<bool>();
    event.declinedByUser = entry[3].get<bool>();
    return event;
}

}

std::string encodeCalendarRead(const CalendarRead& read)
{
    Json events = Json::array();
    for (const CalendarEvent& event : read.events) {
        events.push_back(Json::array({ event.startMs ? Json(*event.startMs) : Json(nullptr), event.allDay, event.cancelled,
            event.declinedByUser }));
    }
    Json own = Json::array();
    for (const QString& address : read.ownAddresses)
        own.push_back(address.toStdString());
    const Json object { { readableKey, read.readable }, { eventsKey, std::move(events) }, { ownKey, std::move(own) } };
    // Indent -1 keeps the text on one line. With the default error handler, dump throws on invalid
    // UTF-8; replace puts a substitute character there instead.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<CalendarRead> decodeCalendarRead(std::string_view text)
{
    const Result<Json> json = jsonread::parse(text, { .maxBytes = largestReadBytes });
    if (!json || !json->is_object())
        return std::nullopt;
    const Json* readable = jsonread::member(*json, readableKey);
    // The readable flag is the one required member. If events or addresses are missing or are not
    // arrays, their lists just stay empty.
    if (!readable || !readable->is_boolean())
        return std::nullopt;
    CalendarRead read;
    read.readable = readable->get<bool>();
    if (const Json* events = jsonread::member(*json, eventsKey); events && events->is_array()) {
        for (const Json& entry : *events) {
            if (const std::optional<CalendarEvent> event = eventOf(entry))
                read.events.push_back(*event);
        }
    }
    if (const Json* own = jsonread::member(*json, ownKey); own && own->is_array()) {
        for (const Json& address : *own) {
            if (address.is_string())
                read.ownAddresses.push_back(QString::fromStdString(address.get<std::string>()));
        }
    }
    return read;
}

QStringList calendarArguments(const CalendarQuestion& question)
{
    return QStringList { QString::number(question.fromMs), QString::number(question.toMs) } + question.rest;
}

std::optional<CalendarQuestion> calendarQuestionOf(const QStringList& arguments)
{
    bool fromOk = false;
    bool toOk = false;
    CalendarQuestion question;
    if (arguments.size() >= 2) {
        question.fromMs = arguments[0].toLongLong(&fromOk);
        question.toMs = arguments[1].toLongLong(&toOk);
    }
    // With fewer than two arguments both flags are still false, so that case ends here too. Equal
    // ends are accepted, while "2000 1000" is refused.
    if (!fromOk || !toOk || question.toMs < question.fromMs) {
        std::fputs("usage: <from ms> <to ms> [what the calendar takes]\n", stderr);
        return std::nullopt;
    }
    question.rest = arguments.mid(2);
    return question;
}

int answerCalendarRead(const CalendarRead& read)
{
    // The flush is part of the check because fwrite may only fill the buffer, so a failed write
    // can show up there first. Any exit code but 0 makes CalendarProgram discard the output, so a
    // cut-off answer is not used.
    const std::string text = encodeCalendarRead(read) + '\n';
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

}
