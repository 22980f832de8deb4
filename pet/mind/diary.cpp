/*
 * Keeps a log of timed events and turns it, with the pet's memory, into short lines for the past
 * week. An event is a text of the form kind:value, made by the entry builders, checked by
 * DiaryLog::add and stored by encode as kind:value|ms, joined with commas. For display, menuItems
 * calls diaryOf, which gathers each day's lines from the log, the moment counts and the notes, and
 * passes them through merge. Wording is produced only at display time, so the stored text holds
 * ids and numbers, not sentences.
 */
#include "pet/mind/diary.h"

#include "pet/core/clock_slack.h"
#include "pet/core/moment.h"
#include "pet/mind/finds.h"
#include "pet/mind/growth.h"
#include "pet/mind/habit_text.h"
#include "pet/mind/pet_memory.h"
#include "pet/style/eye_style.h"
#include "pet/style/style_name.h"
#include "toolkit/local_day.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>

namespace pemmo {

namespace {

// These words are part of the stored text. Changing one leaves entries already saved under the old
// word without a line, because lineOf no longer matches them.
constexpr std::string_view findKind = "find";
constexpr std::string_view giftKind = "gift";
constexpr std::string_view huntKind = "hunt";
constexpr std::string_view friendKind = "friend";
constexpr std::string_view rivalKind = "rival";
constexpr std::string_view milestoneKind = "milestone";
// Today and the six days before it.
constexpr int diaryDays = 7;

// Monday comes first to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for Sunday.
constexpr std::array<std::string_view, 7> weekdayNames { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
    "Saturday", "Sunday" };
constexpr std::array<std::string_view, 12> monthNames { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
    "Sep", "Oct", "Nov", "Dec" };

// The kinds whose value has to be a known find id; add and decode both refuse such an entry
// otherwise.
bool namesFind(std::string_view kind)
{
    return kind == findKind || kind == giftKind || kind == huntKind;
}

std::string joined(std::string_view kind, std::string_view value)
{
    std::string text(kind);
    text += ':';
    text += value;
    return text;
}

std::string lowered(std::string text)
{
    // Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through
    // untouched.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string findPhrase(std::string_view id)
{
    return findWithArticle(lowered(findLabel(id))) + " " + std::string(findById(id).emoji);
}

std::string friendName(std::string_view styleId)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        // The qualifier is needed because the parameter styleId hides the function of the same
        // name.
        if (pemmo::styleId(style) == styleId)
            return stylename::displayLabel(style);
    }
    // An id that matches no style is shown as it stands rather than losing the visit.
    return std::string(styleId);
}

// Gives no line for an unknown kind, a text that does not split in two, or a milestone whose value
// is not a number. Such an entry can still sit in the log, since decode keeps it and encode writes
// it out again.
std::optional<std::string> lineOf(const DiaryEntry& entry)
{
    const auto parts = splitAt(entry.text, ':');
    if (parts.size() != 2)
        return std::nullopt;
    const std::string_view kind = parts[0];
    const std::string_view value = parts[1];
    if (kind == findKind)
        return "found " + findPhrase(value);
    if (kind == giftKind)
        return "was given " + findPhrase(value) + " by a friend";
    if (kind == huntKind)
        return "dug up " + findPhrase(value) + " in a friend's patch";
    if (kind == friendKind)
        return friendName(value) + " came round";
    if (kind == rivalKind)
        return friendName(value) + " came round, and they squabbled";
    if (kind == milestoneKind) {
        const auto days = parseWholeInt(value);
        if (!days)
            return std::nullopt;
        return lowered(growth::milestoneLabel(*days)) + " together 🎖️";
    }
    return std::nullopt;
}

// Appends in a fixed order, whatever order things happened in, because counts carry no time within
// the day.
void countLines(const PetMemory& memory, std::int64_t d, std::vector<std::string>& lines)
{
    const auto n = [&memory, d](Moment moment) { return memory.count(moment, d); };
    // One, a few and many are worded apart: 1 gives "a cuddle", 3 gives "3 cuddles" and 6 gives
    // "lots of cuddles".
    if (const auto strokes = n(Moment::stroke); strokes == 1)
        lines.emplace_back("a cuddle");
    else if (strokes >= 2 && strokes <= 5)
        lines.push_back(std::to_string(strokes) + " cuddles");
    else if (strokes > 5)
        lines.emplace_back("lots of cuddles");
    if (const auto games = n(Moment::fetchGame); games == 1)
        lines.emplace_back("a game of fetch");
    else if (games > 1)
        lines.push_back(std::to_string(games) + " games of fetch");
    if (n(Moment::bubbleGame) >= 1)
        lines.emplace_back("popped bubbles");
    if (n(Moment::hideGame) >= 1)
        lines.emplace_back("played hide and seek");
    if (const auto played = n(Moment::played); played == 1)
        lines.emplace_back("a game of peekaboo");
    else if (played > 1)
        lines.push_back(std::to_string(played) + " games of peekaboo");
    // Only hard throws count towards the stronger line: 3 thrown gives it, while 2 thrown and 5
    // tossed give "tossed about".
    if (n(Moment::thrown) > 2)
        lines.emplace_back("thrown about rather a lot");
    else if (n(Moment::tossed) + n(Moment::thrown) >= 1)
        lines.emplace_back("tossed about");
    // A granted wish hides the ignored ones of the same day.
    if (n(Moment::wishGranted) >= 1)
        lines.emplace_back("got what it asked for");
    else if (n(Moment::askIgnored) >= 1)
        lines.emplace_back("you were busy");
    if (n(Moment::returned) >= 1)
        lines.emplace_back("you came back");
    if (n(Moment::shooed) >= 1)
        lines.emplace_back("fetched you out of a feed");
    if (n(Moment::neglected) >= 1)
        lines.emplace_back("a quiet day on its own");
}

std::optional<std::string_view> noteLine(std::int64_t moment)
{
    // The note holds a plain number, so it is checked before the cast to Moment.
    if (!isMomentIndex(moment))
        return std::nullopt;
    const auto kind = static_cast<Moment>(moment);
    if (kind == Moment::sulked)
        return "sulked";
    if (kind == Moment::madeUp)
        return "made up";
    if (kind == Moment::grew)
        return "grew up a little";
    if (kind == Moment::keepsake)
        return "earned a keepsake";
    return std::nullopt;
}

}

// Reads what encode writes. A damaged item is skipped on its own and the rest are kept in order;
// absent or empty text gives an empty log. The number of entries is not limited here.
DiaryLog DiaryLog::decode(std::optional<std::string_view> text)
{
    DiaryLog log;
    if (!text || text->empty())
        return log;
    for (const std::string_view item : splitAt(*text, ',')) {
        const auto parts = splitAt(item, '|');
        if (parts.size() != 2 || parts[0].empty())
            continue;
        const auto ms = parseWholeInt(parts[1]);
        if (!ms)
            continue;
        const auto fields = splitAt(parts[0], ':');
        // Drops entries that name a find this build does not know, so findPhrase is not asked for
        // its label.
        if (fields.size() == 2 && namesFind(fields[0]) && !isFindId(fields[1]))
            continue;
        log.m_entries.push_back({ std::string(parts[0]), *ms });
    }
    return log;
}

std::string DiaryLog::encode() const
{
    std::string text;
    for (const DiaryEntry& entry : m_entries) {
        if (!text.empty())
            text += ',';
        text += entry.text;
        text += '|';
        text += std::to_string(entry.ms);
    }
    return text;
}

bool DiaryLog::add(std::string_view entry, std::int64_t ms)
{
    // Comma and bar separate items and times in the stored text, so an entry containing either
    // would not come back whole from decode.
    if (entry.empty() || entry.find_first_of(",|") != std::string_view::npos)
        return false;
    const auto fields = splitAt(entry, ':');
    if (fields.size() != 2 || (namesFind(fields[0]) && !isFindId(fields[1])))
        return false;
    m_entries.push_back({ std::string(entry), ms });
    // Drops the oldest-added entries from the front. A whole range goes at once because a decoded
    // log may exceed the limit by more than one.
    if (m_entries.size() > maxEntries)
        m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(maxEntries));
    return true;
}

bool DiaryLog::takeBackFuture(std::int64_t nowMs, std::int64_t ageDays)
{
    const std::size_t before = m_entries.size();
    // A milestone beyond the pet's age cannot have been reached yet: with ageDays 12,
    // "milestone:30" goes and "milestone:7" stays. Removing it lets the size comparison below
    // report the change.
    std::erase_if(m_entries, [ageDays](const DiaryEntry& entry) {
        const auto fields = splitAt(entry.text, ':');
        const std::optional<std::int64_t> days = fields.size() == 2 && fields[0] == milestoneKind ? parseWholeInt(fields[1]) : std::nullopt;
        return days && *days > ageDays;
    });
    bool changed = m_entries.size() != before;
    // takeBack stands left of the || so that it runs for every entry, even once changed is true.
    for (DiaryEntry& entry : m_entries)
        changed = takeBack(entry.ms, nowMs) || changed;
    return changed;
}

namespace diary {

// The builders only join the parts; whether the result is acceptable is decided in DiaryLog::add.
std::string findEntry(std::string_view findId) { return joined(findKind, findId); }
std::string giftEntry(std::string_view findId) { return joined(giftKind, findId); }
std::string huntEntry(std::string_view findId) { return joined(huntKind, findId); }
std::string friendEntry(std::string_view styleId) { return joined(friendKind, styleId); }
std::string rivalEntry(std::string_view styleId) { return joined(rivalKind, styleId); }
std::string milestoneEntry(std::int64_t days) { return joined(milestoneKind, std::to_string(days)); }

// Folds equal lines into one, at the place of the first. Three visits by the same friend become
// "... came round 3 times", while other repeats, such as two equal finds or squabbles, shrink to a
// single line without a number.
std::vector<std::string> merge(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& line : lines) {
        auto it = std::find_if(counted.begin(), counted.end(), [&line](const auto& held) { return held.first == line; });
        if (it != counted.end())
            ++it->second;
        else
            counted.emplace_back(line, 1);
    }
    std::vector<std::string> merged;
    merged.reserve(counted.size());
    for (const auto& [line, n] : counted) {
        // The texts compared here must match the wording in noteLine and lineOf exactly, or
        // repeats lose their count.
        if (n > 1 && line == "earned a keepsake")
            merged.push_back("earned " + std::to_string(n) + " keepsakes");
        else if (n == 2 && line.ends_with("came round"))
            merged.push_back(line + " twice");
        else if (n > 2 && line.ends_with("came round"))
            merged.push_back(line + " " + std::to_string(n) + " times");
        else
            merged.push_back(line);
    }
    return merged;
}

// Newest day first, and days without lines are left out. Within a day the log comes first, then
// the counts, then the notes, and merge keeps that order.
std::vector<DiaryDay> diaryOf(const PetMemory& memory, const DiaryLog& log, std::int64_t today)
{
    std::vector<DiaryDay> days;
    for (std::int64_t d = today; d > today - diaryDays; --d) {
        std::vector<std::string> lines;
        for (const DiaryEntry& entry : log.entries()) {
            if (localDayOf(entry.ms) != d)
                continue;
            if (auto line = lineOf(entry))
                lines.push_back(std::move(*line));
        }
        countLines(memory, d, lines);
        for (const MemoryNote& note : memory.notes) {
            if (localDayOf(note.atMs) != d)
                continue;
            if (const auto line = noteLine(note.moment))
                lines.emplace_back(*line);
        }
        if (!lines.empty())
            days.push_back({ d, merge(lines) });
    }
    return days;
}

// today must be the local day of nowMs, since the label is found by stepping back from nowMs.
std::string diaryDayLabel(std::int64_t day, std::int64_t today, std::int64_t nowMs)
{
    const std::int64_t back = today - day;
    if (back == 0)
        return "Today";
    if (back == 1)
        return "Yesterday";
    // Calendar days, so a change of summer time never moves a label to a neighbour.
    const QDate date = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).date().addDays(-back);
    // An invalid date has weekday and month 0, which would index before the start of the name
    // tables.
    if (!date.isValid())
        return {};
    // Within a week a weekday name is unambiguous: 3 days back from a Friday is "Tuesday". Days
    // further back, or ahead of today, get a form like "5 Mar".
    if (back >= 0 && back < 7)
        return std::string(weekdayNames[static_cast<std::size_t>(date.dayOfWeek() - 1)]);
    return std::to_string(date.day()) + " " + std::string(monthNames[static_cast<std::size_t>(date.month() - 1)]);
}

// Gives one item per day, such as "Yesterday: a cuddle, popped bubbles". Without a memory the log
// is not consulted either, and the list is never empty, as a placeholder fills in.
std::vector<std::string> menuItems(const PetMemory* memory, const DiaryLog& log, std::int64_t nowMs)
{
    std::vector<std::string> items;
    if (memory != nullptr) {
        const std::int64_t today = localDayOf(nowMs);
        for (const DiaryDay& day : diaryOf(*memory, log, today)) {
            std::string item = diaryDayLabel(day.day, today, nowMs) + ": ";
            for (std::size_t i = 0; i < day.lines.size(); ++i) {
                if (i > 0)
                    item += ", ";
                item += day.lines[i];
            }
            items.push_back(std::move(item));
        }
    }
    if (items.empty())
        items.emplace_back("Nothing written yet");
    return items;
}

}

}
