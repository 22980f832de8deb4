/*
 * Turns the stored text of sound hours into weekday spans and tells whether a moment falls inside
 * one of them. allowed() parses the text and passes the local weekday and minute to allowedAt(),
 * which accepts at the first slot that matches. The parsing helpers eat a string_view from the
 * front, so parseSlot has to call them in the order of the format. No state is kept between calls.
 */
#include "pet/sound/sound_times.h"

#include "toolkit/numbers.h"

#include <QDateTime>
#include <charconv>
#include <cstdint>
#include <optional>

namespace pemmo {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of one or more digits at the front, consumed; nothing when there is none
// or it is too long for a 64-bit number.
std::optional<std::int64_t> takeNumber(std::string_view& text)
{
    std::size_t length = 0;
    while (length < text.size() && isDigit(text[length]))
        ++length;
    if (length == 0)
        return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + length, number);
    if (error != std::errc() || end != text.data() + length)
        return std::nullopt;
    text.remove_prefix(length);
    return number;
}

bool takeChar(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Clamps before narrowing to int, so an end of 99999 becomes 1440, the end of the day.
int minuteOfDay(std::int64_t minute)
{
    return static_cast<int>(clampTo<std::int64_t>(minute, 0, SoundTimes::minutesPerDay));
}

// "days:start-end", whole.
std::optional<SoundSlot> parseSlot(std::string_view text)
{
    const std::optional<std::int64_t> days = takeNumber(text);
    if (!days || !takeChar(text, ':'))
        return std::nullopt;
    const std::optional<std::int64_t> start = takeNumber(text);
    if (!start || !takeChar(text, '-'))
        return std::nullopt;
    const std::optional<std::int64_t> end = takeNumber(text);
    // Text left over after the third number rejects the whole slot, so "31:480-1320x" gives
    // nothing.
    if (!end || !text.empty())
        return std::nullopt;
    return SoundSlot { static_cast<int>(*days & SoundTimes::dayMask), minuteOfDay(*start), minuteOfDay(*end) };
}

// With days 16 (Friday) and 1320-120, Friday 23:00 matches through today's bit and Saturday 01:00
// through yesterday's; Friday 01:00 does not match, as that would need Thursday's bit.
bool slotAllows(const SoundSlot& slot, int todayBit, int yesterdayBit, int minute)
{
    const bool today = (slot.days & todayBit) != 0;
    // Equal ends stand for the whole day, not for an empty span.
    if (slot.start == slot.end)
        return today;
    // The end is exclusive: 480-1320 covers minutes 480 to 1319.
    if (slot.start < slot.end)
        return today && slot.start <= minute && minute < slot.end;
    // Past midnight: the evening of today, or the morning after yesterday's start.
    return (today && minute >= slot.start) || ((slot.days & yesterdayBit) != 0 && minute < slot.end);
}

}

std::vector<SoundSlot> SoundTimes::parse(std::string_view text)
{
    std::vector<SoundSlot> found;
    while (true) {
        const std::size_t split = text.find(';');
        const std::optional<SoundSlot> slot = parseSlot(trimmed(text.substr(0, split)));
        if (slot && slot->days != 0)
            found.push_back(*slot);
        if (split == std::string_view::npos)
            break;
        text.remove_prefix(split + 1);
    }
    return found;
}

// Text without a single usable slot parses to an empty list, which allowedAt() treats as no
// restriction.
bool SoundTimes::allowed(std::string_view text, const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    return allowedAt(parse(text), local.date().dayOfWeek(), local.time().hour() * 60 + local.time().minute());
}

bool SoundTimes::allowedAt(const std::vector<SoundSlot>& spans, int weekday, int minute)
{
    if (spans.empty())
        return true;
    const int todayIndex = floorMod(weekday - 1, 7);
    const int todayBit = 1 << todayIndex;
    // Wraps within the week: on Monday, index 0, yesterday is index 6, Sunday.
    const int yesterdayBit = 1 << floorMod(todayIndex - 1, 7);
    for (const SoundSlot& slot : spans) {
        if (slotAllows(slot, todayBit, yesterdayBit, minute))
            return true;
    }
    return false;
}

}
