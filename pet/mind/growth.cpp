/*
 * Turns a pet's age, the season and its remembered treatment into milestones, moods, pace factors
 * and skills, and keeps a histogram of hours that fades day by day. Adding a sample ages the
 * histogram first, while asking for the usual hour leaves it unchanged. The functions in the
 * growth namespace hold no state: what they need, such as the celebrated milestones or the
 * PetMemory, comes in as arguments. The mood morningAfter returns is of the type growthNudge takes
 * to scale its factors.
 */
#include "pet/mind/growth.h"

#include "pet/core/moment.h"
#include "pet/mind/habit_text.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/hashes.h"
#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pemmo {

namespace {

constexpr double dailyFade = 0.9;
constexpr double usualMinimum = 8.0; // aged samples before an hour can be usual
constexpr double usualShare = 0.12;
constexpr std::array<std::int64_t, 4> earlyMilestones { 7, 30, 100, 200 };

std::optional<double> parseCount(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "1.5x" fails; from_chars also accepts "inf" and "nan",
    // which would spoil every later total.
    if (error != std::errc {} || ptr != end || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

}

void Hours::ageTo(std::int64_t localDay)
{
    // Two days on, a count of 10 becomes 10 * 0.81 = 8.1. Day 0 means never aged, so nothing fades
    // then.
    if (day != 0 && day < localDay) {
        const double f = std::pow(dailyFade, static_cast<double>(localDay - day));
        for (double& count : counts)
            count *= f;
    }
    // The day never moves back, so a clock set back and then forward cannot fade the same days
    // twice.
    day = std::max(day, localDay);
}

void Hours::add(std::int64_t ms)
{
    // Ageing comes first, so the new sample enters at full weight.
    ageTo(localDayOf(ms));
    counts[static_cast<std::size_t>(std::clamp(localHourOf(ms), 0, 23))] += 1.0;
}

std::optional<int> Hours::usual(std::int64_t localDay) const
{
    // The fading is worked out on the side because this method is const. Ten samples last aged two
    // days ago still pass the minimum at 8.1; after three days they are 7.29 and there is no usual
    // hour.
    const double f = (day != 0 && day < localDay) ? std::pow(dailyFade, static_cast<double>(localDay - day)) : 1.0;
    double total = 0.0;
    for (const double count : counts)
        total += count;
    if (total * f < usualMinimum)
        return std::nullopt;
    const auto top = std::max_element(counts.begin(), counts.end()); // the first of equals
    // Top and total are both unaged here, so their share is the aged share too.
    if (*top / total < usualShare)
        return std::nullopt;
    return static_cast<int>(top - counts.begin());
}

std::string Hours::encode() const
{
    std::string text = std::to_string(day) + "|";
    char buffer[48];
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Two decimals are kept, so a decoded histogram may differ slightly from the one encoded.
        std::snprintf(buffer, sizeof buffer, "%.2f", counts[i]);
        if (i > 0)
            text += ',';
        text += buffer;
    }
    return text;
}

Hours Hours::decode(std::optional<std::string_view> text)
{
    if (!text)
        return {};
    const auto halves = splitAt(*text, '|');
    if (halves.size() != 2)
        return {};
    const auto parts = splitAt(halves[1], ',');
    // Exactly 24 parts are required, which also keeps the index into counts within bounds.
    if (parts.size() != 24)
        return {};
    Hours hours;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto count = parseCount(parts[i]);
        if (!count)
            return {};
        hours.counts[i] = *count;
    }
    // An unreadable day becomes 0 and the counts are kept; they then stay unfaded until the next
    // sample sets the day.
    hours.day = parseWholeInt(halves[0]).value_or(0);
    return hours;
}

namespace growth {

// The result is ascending: an age of 800 gives 7, 30, 100, 200, 365 and 730, an age below 7 gives
// nothing.
std::vector<std::int64_t> milestonesUpTo(std::int64_t ageDays)
{
    std::vector<std::int64_t> days;
    for (const std::int64_t early : earlyMilestones) {
        if (early <= ageDays)
            days.push_back(early);
    }
    for (std::int64_t k = 1; k <= ageDays / 365; ++k)
        days.push_back(365 * k);
    return days;
}

// Only the latest milestone reached can be due. At 150 days that is 100; if it has been celebrated
// the answer is none, even when 30 was missed.
std::optional<std::int64_t> milestoneDue(std::int64_t ageDays, const std::set<std::int64_t>& celebrated)
{
    std::optional<std::int64_t> due;
    for (const std::int64_t early : earlyMilestones) {
        if (early <= ageDays)
            due = early;
    }
    // From the first year on, the last full year replaces the early milestones: 800 / 365 is 2, so
    // 730.
    if (ageDays >= 365)
        due = (ageDays / 365) * 365;
    if (!due || celebrated.contains(*due))
        return std::nullopt;
    return due;
}

std::string milestoneLabel(std::int64_t days)
{
    switch (days) {
    case 7: return "A week";
    case 30: return "A month";
    case 100: return "100 days";
    case 200: return "200 days";
    case 365: return "A year";
    default: break;
    }
    if (days % 365 != 0)
        return std::to_string(days) + " days";
    return std::to_string(days / 365) + " years";
}

std::string encodeMilestones(const std::vector<std::int64_t>& days)
{
    std::string text;
    for (const std::int64_t day : days) {
        if (!text.empty())
            text += ',';
        text += std::to_string(day);
    }
    return text;
}

std::vector<std::int64_t> decodeMilestones(std::optional<std::string_view> text)
{
    std::vector<std::int64_t> days;
    if (!text)
        return days;
    for (const std::string_view part : splitAt(*text, ',')) {
        if (const auto day = parseWholeInt(part))
            days.push_back(*day);
    }
    return days;
}

// The stage sets the base pace, then season and morning multiply it, so the effects stack: a young
// pet on a bouncy spring morning gets 0.85 * 0.9 * 0.85, about 0.65.
Nudge growthNudge(int hour, int month, Morning morning, LifeStage stage, std::optional<double> temperatureC)
{
    Nudge nudge;
    switch (stage) {
    case LifeStage::newborn: nudge.flinch = 0.35; nudge.pace = 0.9; break;
    case LifeStage::young: nudge.flinch = 0.2; nudge.pace = 0.85; break;
    case LifeStage::grown: nudge.flinch = 0.05; nudge.pace = 1.0; break;
    case LifeStage::elder: nudge.flinch = 0.0; nudge.pace = 1.3; break;
    }
    // A reading that is not finite counts as unknown, so the month decides about heat instead.
    if (temperatureC && !std::isfinite(*temperatureC))
        temperatureC.reset();
    const bool afternoon = hour >= 12 && hour <= 16;
    // A known temperature overrules the calendar: a July afternoon at 20 degrees is not hot.
    const bool hot = temperatureC ? *temperatureC >= 28.0 : (month >= 6 && month <= 8);
    if (afternoon && hot) {
        // Heat guessed from the month counts for less: pace is multiplied by 1.21 instead of 1.35,
        // and lively is 0.88 instead of 0.8.
        const double h = temperatureC ? 1.0 : 0.6;
        nudge.lively = 1.0 - 0.2 * h;
        nudge.pace *= 1.0 + 0.35 * h;
    } else if (month == 12 || month == 1 || month == 2) {
        nudge.fond = 1.25;
        nudge.pace *= 1.1;
    } else if (month >= 3 && month <= 5) {
        nudge.lively = 1.1;
        nudge.pace *= 0.9;
    }
    // These factors multiply, so they must follow the season's plain assignments to lively and
    // fond, which would overwrite them.
    switch (morning) {
    case Morning::none: break;
    case Morning::grumpy: nudge.lively *= 0.8; break;
    case Morning::bouncy: nudge.lively *= 1.35; nudge.pace *= 0.85; break;
    case Morning::clingy: nudge.fond *= 1.5; break;
    }
    return nudge;
}

Morning morningAfter(const PetMemory& memory, std::int64_t today)
{
    const std::int64_t y = today - 1;
    // The division is whole, so one or two holds add nothing. Two strokes, one game, one granted
    // wish and four holds make 2 + 2 + 2 + 1 = 7.
    const std::int64_t good = memory.count(Moment::stroke, y) + 2 * memory.count(Moment::played, y)
        + 2 * memory.count(Moment::wishGranted, y) + memory.count(Moment::hold, y) / 3;
    double rough = 0.0;
    for (int i = 0; i < momentCount; ++i)
        rough += traitsOf(i).hurtWeight * static_cast<double>(memory.count(static_cast<Moment>(i), y));
    const auto play = [&memory](std::int64_t endDay, std::int64_t n) {
        std::int64_t sum = 0;
        for (const Moment moment : { Moment::tap, Moment::stroke, Moment::hold, Moment::played, Moment::tossed })
            sum += memory.countOver(moment, endDay, n);
        return static_cast<double>(sum);
    };
    // The two windows meet without overlapping: seven days ending yesterday, then the 21 days
    // before those.
    const double week = play(today - 1, 7);
    const double before = play(today - 8, 21);
    // Grumpy is tested first, but the hurt must also outweigh the good: 4 against 6 falls through
    // to bouncy.
    if (rough >= 3.0 && rough > static_cast<double>(good))
        return Morning::grumpy;
    if (good > 5)
        return Morning::bouncy;
    // The earlier three weeks are averaged to one. With 60 plays that is 20 a week, so 6 last week
    // falls below 35 percent and makes the pet clingy. The floor of 10 keeps a pet that was seldom
    // played with from missing it.
    if (before / 3.0 >= 10.0 && 0.35 * before / 3.0 > week)
        return Morning::clingy;
    return Morning::none;
}

// Fewer than 5 games give 0, 5 to 19 give 1, and 20 or more give 2.
int peekabooLevel(const PetMemory& memory, std::int64_t localDay)
{
    const std::int64_t n = memory.countOver(Moment::played, localDay, 400);
    if (n < 5)
        return 0;
    return n > 19 ? 2 : 1;
}

double throwSkill(const PetMemory& memory, std::int64_t localDay)
{
    // A throw counts half a toss, and 40 points are full skill: 20 tosses and 10 throws give 25 /
    // 40 = 0.625.
    const double thrown = static_cast<double>(memory.countOver(Moment::tossed, localDay, 30))
        + 0.5 * static_cast<double>(memory.countOver(Moment::thrown, localDay, 30));
    return clampTo(thrown / 40.0, 0.0, 1.0);
}

bool rivals(std::string_view styleA, std::string_view styleB)
{
    const QString a = QString::fromUtf8(styleA.data(), static_cast<qsizetype>(styleA.size()));
    const QString b = QString::fromUtf8(styleB.data(), static_cast<qsizetype>(styleB.size()));
    // Putting the smaller name first makes the answer the same either way round. QString orders by
    // UTF-16 units, which can differ from the byte order of the UTF-8 views.
    const QString pair = a < b ? a + u'|' + b : b + u'|' + a;
    // The verdict rests on the hash alone, so a pair keeps it for good, and roughly 15 in 100
    // pairs are rivals. Changing the separator, the order or the hash would reshuffle them.
    return fnv1a32Utf16(pair.toStdString()) % 100 < 15;
}

}

}
