/*
 * Holds what the pet learns from living beside its user and the choices drawn from it: liked and
 * disliked places, where the cursor dwells, invitations read from its motion, answers to play and
 * the length of a work stretch. Place weights fade when they are read, while the dwell grid fades
 * as new dwell is added. CursorPlay's two entry points share state: see notes motion and arms the
 * pause, tick spends it. Spots and Workday also turn into short texts and back, and their decoding
 * replaces or drops values out of range.
 */
#include "pet/desk/life/habits.h"

#include "pet/core/clock_slack.h"
#include "pet/core/moment.h"
#include "pet/mind/finds.h"
#include "pet/mind/habit_text.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pemmo {

namespace {

// Stored places beyond this many points from the desktop's origin are corrupt.
constexpr double maxCoordinate = 1e7;
constexpr double maxSpotWeight = 1e6;

// A plain decimal number: optional minus, digits, optional fraction. No blanks,
// exponents, "inf" or "nan".
std::optional<double> parsePlainNumber(std::string_view text)
{
    // The scan only vets the characters, because from_chars alone would also accept "inf", "nan"
    // and exponents.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // An empty text, a lone minus and a lone point all end here.
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string formatFixed(double value, int decimals)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative number on
    // failure; the clamp keeps the copy inside what was written.
    return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

double distance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x1 - x2, y1 - y2);
}

void join(std::string& out, const std::string& piece)
{
    if (!out.empty())
        out += ',';
    out += piece;
}

}

// ---- Spots

double Spots::decayedWeight(const Spot& spot, std::int64_t nowMs)
{
    const double ageMs = std::max(0.0, double(nowMs) - double(spot.ms));
    // A weight of 2 reads as 1 after five days and 0.5 after ten; the stored weight itself stays
    // as it was.
    return spot.weight * std::exp2(-ageMs / halfLifeMs);
}

void Spots::placed(std::int64_t nowMs, double x, double y, double radius)
{
    add(nowMs, x, y, 1, radius);
}

void Spots::shooed(std::int64_t nowMs, double x, double y, double radius)
{
    add(nowMs, x, y, -1, radius);
}

// Merges the change into the first remembered place within the radius, in list order and not by
// nearness, or else remembers a new place.
void Spots::add(std::int64_t nowMs, double x, double y, double change, double radius)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    for (Spot& spot : m_entries) {
        if (distance(spot.x, spot.y, x, y) < radius) {
            // The old weight is faded to now before the change is added, which is what allows the
            // time below to restart at now without undoing the fade.
            spot.weight = decayedWeight(spot, nowMs) + change;
            // The place drifts three tenths of the way to the new point: from x 100 towards 150 it
            // lands on 115.
            spot.x += (x - spot.x) * 0.3;
            spot.y += (y - spot.y) * 0.3;
            spot.ms = nowMs;
            return;
        }
    }
    m_entries.push_back({ x, y, change, nowMs });
    if (m_entries.size() <= maxEntries)
        return;
    // The weakest memory goes, liked or disliked alike.
    std::stable_sort(m_entries.begin(), m_entries.end(), [nowMs](const Spot& a, const Spot& b) {
        // The new entry competes too. Among equal weights the stable sort leaves it last, so it is
        // the one dropped when the ten others are at least as strong.
        return std::abs(decayedWeight(a, nowMs)) > std::abs(decayedWeight(b, nowMs));
    });
    m_entries.pop_back();
}

std::optional<DeskPoint> Spots::favourite(std::int64_t nowMs, double r) const
{
    double total = 0;
    const Spot* last = nullptr;
    for (const Spot& spot : m_entries) {
        const double w = decayedWeight(spot, nowMs);
        if (w >= favouriteWeight) {
            total += w;
            last = &spot;
        }
    }
    if (last == nullptr)
        return std::nullopt;
    // Walks the same liked places again, using up a share of their total. With weights 2 and 3 and
    // r 0.5, t starts at 2.5, is 0.5 after the first and falls below zero at the second, which is
    // picked.
    double t = r * total;
    for (const Spot& spot : m_entries) {
        const double w = decayedWeight(spot, nowMs);
        if (w < favouriteWeight)
            continue;
        t -= w;
        if (t <= 0)
            return DeskPoint { spot.x, spot.y };
    }
    // Rounding can leave a sliver of t after the last subtraction, so the last liked place stands
    // in.
    return DeskPoint { last->x, last->y };
}

std::optional<DeskPoint> Spots::home(std::int64_t nowMs) const
{
    const Spot* best = nullptr;
    double bestWeight = 0;
    for (const Spot& spot : m_entries) {
        const double w = decayedWeight(spot, nowMs);
        // A placement adds 1 and starts fading at once, so a home takes repeated placements. Of
        // equal weights the earlier entry stays.
        if (w >= homeWeight && (best == nullptr || w > bestWeight)) {
            best = &spot;
            bestWeight = w;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return DeskPoint { best->x, best->y };
}

bool Spots::unwelcome(std::int64_t nowMs, double x, double y, double radius) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Spot& spot) {
        // One shoo gives -1 and is not enough. Two in quick succession at a new place give -2,
        // which stays at or below the limit for about two days.
        return decayedWeight(spot, nowMs) <= unwelcomeWeight && distance(spot.x, spot.y, x, y) < radius;
    });
}

std::string Spots::encode() const
{
    std::string out;
    for (const Spot& spot : m_entries) {
        // The weight goes out as stored, together with its own time and not faded to now, so that
        // fading carries on correctly after reading.
        join(out,
             formatFixed(roundHalfAway(spot.x), 0) + ':' + formatFixed(roundHalfAway(spot.y), 0) + ':'
                 + formatFixed(spot.weight, 2) + ':' + std::to_string(spot.ms));
    }
    return out;
}

Spots Spots::decode(const std::optional<std::string>& text)
{
    Spots spots;
    if (!text || text->empty())
        return spots;
    for (const std::string_view piece : splitAt(*text, ',')) {
        const std::vector<std::string_view> parts = splitAt(piece, ':');
        if (parts.size() != 4)
            continue;
        const std::optional<double> x = parsePlainNumber(parts[0]);
        const std::optional<double> y = parsePlainNumber(parts[1]);
        const std::optional<double> w = parsePlainNumber(parts[2]);
        const std::optional<double> msValue = parsePlainNumber(parts[3]);
        if (!x || !y || !w || !msValue)
            continue;
        const std::optional<std::int64_t> ms = roundToInt(*msValue);
        if (!ms || !storedAs(Stored::timeMs, *ms) || std::abs(*x) > maxCoordinate || std::abs(*y) > maxCoordinate || std::abs(*w) > maxSpotWeight)
            continue;
        spots.m_entries.push_back({ *x, *y, *w, *ms });
    }
    return spots;
}

// ---- Heat

int Heat::cellOf(double fx, double fy)
{
    // The halves (0.5, 0.25) give column 6 and row 2, so cell 30. A fraction of exactly 1 would
    // give column 12 and is clamped to 11; clamping before the cast also keeps huge values from
    // overflowing the int.
    const double column = std::clamp(std::floor(finiteOr(fx, 0) * columns), 0.0, double(columns - 1));
    const double row = std::clamp(std::floor(finiteOr(fy, 0) * rows), 0.0, double(rows - 1));
    return int(row) * columns + int(column);
}

void Heat::fade(std::int64_t nowMs)
{
    // Zero means no fade has happened yet, so the first call only starts the clock.
    if (m_fadedAt == 0) {
        m_fadedAt = nowMs;
        return;
    }
    // Three hours give 0.5, and the limit below is passed after about 16 seconds. Until then
    // m_fadedAt stays put, so the waiting time is not lost. A clock set back gives a factor above
    // 1, which returns as well and never makes cells grow.
    const double k = std::exp2((double(m_fadedAt) - double(nowMs)) / halfLifeMs);
    // Let the time add up until the fade is worth touching every cell.
    if (k > 0.999)
        return;
    for (auto& [screen, cells] : m_cells) {
        for (double& cell : cells)
            cell *= k;
    }
    m_fadedAt = nowMs;
}

void Heat::see(int screen, std::int64_t nowMs, double fx, double fy, double seconds)
{
    // A NaN added once would stay in the cell and spoil every later total.
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    // Fading comes first, so that the new seconds are not faded for time before they were spent.
    fade(nowMs);
    Cells& cells = m_cells.try_emplace(screen, Cells {}).first->second;
    cells[std::size_t(cellOf(fx, fy))] += seconds;
}

bool Heat::isBusy(int screen, double fx, double fy) const
{
    const Cells* cells = cellsOf(screen);
    if (cells == nullptr)
        return false;
    double total = 0;
    for (const double cell : *cells)
        total += cell;
    // Under ten minutes of dwell never counts as busy.
    if (total < 600)
        return false;
    // The total is at least 600 here, so the division is sound. Of 1000 seconds a cell needs 80,
    // about eight times an even share among 96 cells.
    return (*cells)[std::size_t(cellOf(fx, fy))] / total >= 0.08;
}

const Heat::Cells* Heat::cellsOf(int screen) const
{
    const auto it = m_cells.find(screen);
    return it == m_cells.end() ? nullptr : &it->second;
}

// ---- CursorPlay

namespace {

// Points the cursor must be from its last noted position to count as moved.
constexpr double moveMinimum = 1.5;
// Lengths named in sizes are multiples of the pet's size, so the play zone and the strokes grow
// with it.
constexpr double zoneSizes = 3;
constexpr std::int64_t gestureGapMs = 500;
constexpr double strokeSizes = 0.12;
constexpr std::int64_t reversalKeepMs = 1400;
constexpr std::size_t wiggleReversals = 3;
// A pause needs the cursor still for the first of these times, with its latest report no older
// than the second.
constexpr std::int64_t pauseStillMs = 900;
constexpr std::int64_t pauseFreshMs = 2500;

}

std::optional<Invite> CursorPlay::see(std::int64_t nowMs, double x, double y, double cx, double cy, double size)
{
    const std::int64_t previous = m_lastSeen;
    m_lastSeen = nowMs;
    // Measured from the last noted position, which small movements inside the zone leave alone, so
    // a slow drift adds up until it counts.
    const bool moved = distance(m_lastX, m_lastY, x, y) > moveMinimum;
    // Outside the zone, or after a silence, the gesture starts over from here. Arriving with a
    // move arms a pause; arriving without one does not.
    if (distance(x, y, cx, cy) >= zoneSizes * size || nowMs - previous > gestureGapMs) {
        m_reversals.clear();
        m_lastX = x;
        m_lastY = y;
        m_stillSince = nowMs;
        m_settled = !moved;
        return std::nullopt;
    }
    if (!moved)
        return std::nullopt;
    // Only sideways motion makes a wiggle; a purely vertical move gives 0 and keeps the current
    // direction.
    const double d = x > m_lastX ? 1 : (x < m_lastX ? -1 : 0);
    if (d != 0 && d != m_direction) {
        // A turn counts only if the stroke since the previous turn was long enough, 12 points for
        // a pet of size 100. Shorter ones still change the direction and the turning point below.
        if (m_direction != 0 && std::abs(x - m_turnX) >= strokeSizes * size) {
            m_reversals.push_back(nowMs);
            std::erase_if(m_reversals, [nowMs](std::int64_t t) { return nowMs - t > reversalKeepMs; });
        }
        m_direction = d;
        m_turnX = x;
    }
    m_lastX = x;
    m_lastY = y;
    m_stillSince = nowMs;
    m_settled = false;
    if (m_reversals.size() >= wiggleReversals) {
        // Cleared so that the next wiggle needs three fresh reversals.
        m_reversals.clear();
        return Invite::wiggle;
    }
    return std::nullopt;
}

std::optional<Invite> CursorPlay::tick(std::int64_t nowMs, double cx, double cy, double size)
{
    if (m_settled || nowMs - m_stillSince < pauseStillMs || nowMs - m_lastSeen > pauseFreshMs)
        return std::nullopt;
    const double d = distance(m_lastX, m_lastY, cx, cy);
    // The pause must fall in the ring from one to three sizes from the centre: for size 100, from
    // 100 up to but not including 300.
    if (d < size || d >= zoneSizes * size)
        return std::nullopt;
    // One rest gives one invitation; only a later move noted by see arms it again.
    m_settled = true;
    return Invite::pause;
}

// ---- answers to play

namespace habits {

PlayBack playBack(std::string_view temperament, Invite invite, double energy, double mischief, double r)
{
    // The weights stand in the order of PlayBack, since the index drawn below is cast to it. A
    // playful pet with energy and mischief 0.5 answering a wiggle has 1, 3.06, 1 and 0.4; with r
    // 0.5, t starts at 2.73 and runs out at the second, stalk.
    std::array<double, 4> weights {
        1.0,
        finiteOr(mischief, 0) + 0.4 + (invite == Invite::wiggle ? 0.8 : 0.0),
        1.5 - finiteOr(energy, 0),
        0.4,
    };
    if (temperament == "playful")
        weights[1] *= 1.8;
    else if (temperament == "curious")
        weights[0] *= 1.8;
    else if (temperament == "affectionate")
        weights[3] *= 2.2;
    else if (temperament == "sleepy" || temperament == "calm")
        weights[2] *= 1.6;
    else if (temperament == "proud")
        weights[2] *= 1.3;
    double t = r * (weights[0] + weights[1] + weights[2] + weights[3]);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        t -= weights[i];
        if (t <= 0)
            return static_cast<PlayBack>(i);
    }
    return PlayBack::settle;
}

std::optional<Play> favouritePlay(const PetMemory& memory, std::int64_t today)
{
    constexpr std::int64_t days = 14;
    const auto over = [&](Moment moment) { return memory.countOver(moment, today, days); };
    // In the order of Play, as the index of the best is cast to it. The divisions are whole, so
    // five holds add 1. The least total of 12 is reached by three played moments or 36 taps.
    const std::array<std::int64_t, 4> scores {
        over(Moment::stroke) + over(Moment::hold) / 3,
        4 * over(Moment::played),
        over(Moment::tossed),
        over(Moment::tap) / 3,
    };
    if (scores[0] + scores[1] + scores[2] + scores[3] < 12)
        return std::nullopt;
    // max_element keeps the first of equal scores: the earlier play wins a tie.
    return static_cast<Play>(std::max_element(scores.begin(), scores.end()) - scores.begin());
}

std::string_view findGlyph(std::string_view id)
{
    return findById(id).emoji;
}

}

// ---- Workday

void Workday::input(std::int64_t atMs, std::int64_t gapMs)
{
    // The first input, or one after a pause of five minutes, opens a new stretch and first learns
    // from the one it closes.
    if (m_stretchStart == 0 || gapMs >= pauseMs) {
        if (m_stretchStart != 0) {
            // Runs to the last input, so the pause itself is not counted. The learned length moves
            // a fifth of the way: from 50, a stretch of 100 minutes gives 60.
            const double lengthMinutes = double(m_lastInput - m_stretchStart) / 60'000.0;
            // Shorter stretches teach nothing.
            if (lengthMinutes >= 15)
                m_minutes = clampTo(m_minutes + (lengthMinutes - m_minutes) * 0.2, shortestMinutes, longestMinutes);
        }
        m_stretchStart = atMs;
        m_stretchDone = false;
    }
    m_lastInput = atMs;
}

bool Workday::takeBackFuture(std::int64_t nowMs)
{
    const std::int64_t horizon = nowMs + clockSlackMs;
    bool changed = false;
    if (m_welcomeDay > localDayOf(horizon)) {
        m_welcomeDay = localDayOf(nowMs);
        changed = true;
    }
    if (m_stretchStart > horizon || m_lastInput > horizon) {
        // Zero marks no stretch, so the next input opens one without learning from the discarded
        // times.
        m_stretchStart = 0;
        m_lastInput = 0;
        changed = true;
    }
    return changed;
}

bool Workday::stretchDue(std::int64_t nowMs) const
{
    // Stays true from the moment the learned length is reached until stretched() is called or a
    // new stretch begins.
    return !m_stretchDone && m_stretchStart != 0 && double(nowMs - m_stretchStart) >= m_minutes * 60'000.0;
}

Welcome Workday::welcome(std::int64_t gapMs, std::int64_t nowMs, double glow, double roll, double wary)
{
    const int hour = localHourOf(nowMs);
    // Must be read before m_welcomeDay is updated below, or no greeting would count as the day's
    // first.
    const bool firstToday = Welcome::firstToday(m_welcomeDay, nowMs, hour);
    const Welcome welcome = Welcome::pick(gapMs, firstToday, hour, glow, roll, wary);
    // A greeting before 05:00 does not use up the day's first greeting.
    if (welcome.kind != WelcomeKind::none && hour > 4)
        m_welcomeDay = localDayOf(nowMs);
    return welcome;
}

std::string Workday::encode() const
{
    return formatFixed(m_minutes, 1) + ',' + std::to_string(m_welcomeDay);
}

Workday Workday::decode(const std::optional<std::string>& text)
{
    Workday workday;
    if (!text)
        return workday;
    const std::vector<std::string_view> parts = splitAt(*text, ',');
    // Only a stretch the learning could have reached, at the tenth its text keeps,
    // so the text of what was read reads back as the same.
    const std::optional<double> minutes = parsePlainNumber(parts[0]);
    if (minutes && *minutes >= shortestMinutes && *minutes <= longestMinutes)
        workday.m_minutes = std::round(*minutes * 10.0) / 10.0;
    // The two values are judged apart: bad minutes leave the default while the day is still read,
    // and a text with minutes alone is accepted.
    if (parts.size() > 1) {
        const std::optional<std::int64_t> day = parseWholeInt(parts[1]);
        if (const auto stored = day ? storedAs(Stored::day, *day) : std::nullopt)
            workday.m_welcomeDay = *stored;
    }
    return workday;
}

}
