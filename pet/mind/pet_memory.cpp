/*
 * Holds what a pet remembers: feelings that fade with time, daily counts of moments, notes, first
 * and last times, its lived age and a log of operations. An operation enters through apply, which
 * logs a local one and then sends it to the age bookkeeping, to the feelings or to the notes.
 * Feelings are brought up to the moment's time before it changes them, and queries do the same on
 * a copy, so asking never alters the memory. Lists are trimmed as they grow. The JSON reader
 * tolerates damaged fields, and times too far ahead of the clock can be pulled back with
 * takeBackFuture.
 */
#include "pet/mind/pet_memory.h"

#include "pet/core/clock_slack.h"

#include "toolkit/json_read.h"
#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr double maxAdvanceSeconds = 2'592'000; // at most 30 days are simulated
constexpr double advanceStepSeconds = 600;
constexpr double grudgeClimbSeconds = 28'800; // the grudge climbs towards the sting over 8 h
constexpr double warmthHalfLifeSeconds = 129'600; // 36 h
constexpr double recentFadeSeconds = 600;
// Hurt at or above this level counts as sulking; crossing it in either direction can leave a note.
constexpr double sulkLevel = 0.25;

// The part of the memory that moves with time; feelings advance a copy of it.
struct Affect {
    std::int64_t atMs;
    // The fresh hurt, which fades twice as fast as the grudge.
    double sting;
    // The slow hurt, which climbs towards a larger sting and outlasts it.
    double grudge;
    double warmth;
    // A fading count of recent warm or hurtful moments, used to weaken bursts.
    double recent;
};

// Moves the feelings forward to t in place. Times at or before the current one change nothing, so
// the clock never runs back.
void advanceAffect(Affect& a, std::int64_t t, const Soul& soul, double bond)
{
    // A memory without a clock yet starts at its resting warmth, with no fading from the epoch.
    if (a.atMs == 0) {
        a.atMs = t;
        a.warmth = PetMemory::restingWarmth(soul, bond);
        return;
    }
    // Longer gaps are cut to 30 days of fading to bound the loop, yet the clock still jumps all
    // the way to t.
    double s = std::min(static_cast<double>(t - a.atMs) / 1000.0, maxAdvanceSeconds);
    if (s <= 0)
        return;
    // With 10 grudge hours and bond 0.5 the factor is 1.0 and the half-life 36,000 seconds. The
    // floor of one second keeps the divisions below valid.
    const double halfLife = std::max(1.0, soul.grudgeHours * 3'600.0 * PetMemory::forgiveFactor(bond));
    const double rest = PetMemory::restingWarmth(soul, bond);
    // Short steps are needed because the grudge chases a sting that is itself fading; one long
    // step would compare it with a single value of the sting.
    while (s > 0) {
        const double step = std::min(s, advanceStepSeconds);
        a.sting *= std::exp2(-step / (halfLife / 2));
        // A full step closes about 2% of the gap to a larger sting. Once the sting is no longer
        // above it, the grudge only fades.
        if (a.sting > a.grudge)
            a.grudge = a.sting + (a.grudge - a.sting) * std::exp(-step / grudgeClimbSeconds);
        else
            a.grudge *= std::exp2(-step / halfLife);
        // Warmth drifts to its resting level from above or below, halving the distance every 36
        // hours.
        a.warmth = rest + (a.warmth - rest) * std::exp2(-step / warmthHalfLifeSeconds);
        a.recent *= std::exp(-step / recentFadeSeconds);
        s -= step;
    }
    a.atMs = t;
}

// Gives 0 for a moment not in the table, which callers read as never.
std::int64_t timeIn(const std::vector<std::pair<std::int64_t, std::int64_t>>& table, std::int64_t moment)
{
    for (const auto& [m, ms] : table) {
        if (m == moment)
            return ms;
    }
    return 0;
}

// The pointer goes stale as soon as the table grows, so it must be used before anything is
// appended.
std::pair<std::int64_t, std::int64_t>* entryIn(std::vector<std::pair<std::int64_t, std::int64_t>>& table, std::int64_t moment)
{
    for (auto& entry : table) {
        if (entry.first == moment)
            return &entry;
    }
    return nullptr;
}

// Every element a finite number, truncated; nothing otherwise.
std::optional<std::vector<std::int64_t>> numbersOf(const Json& entry)
{
    if (!entry.is_array())
        return std::nullopt;
    std::vector<std::int64_t> numbers;
    numbers.reserve(entry.size());
    for (const Json& element : entry) {
        const auto number = jsonread::intOf(element);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

const Json& listAt(const Json& map, std::string_view key)
{
    // Static, so the returned reference stays valid when the key is missing or holds something
    // other than a list.
    static const Json empty = Json::array();
    const Json* value = jsonread::member(map, key);
    return value && value->is_array() ? *value : empty;
}

// A stored integer member within the span of its kind; 0 when damaged.
std::int64_t storedOr0(const Json& map, std::string_view key, Stored kind)
{
    const Json* value = jsonread::member(map, key);
    const std::optional<std::int64_t> number = value ? jsonread::intOf(*value) : std::nullopt;
    return number ? storedAs(kind, *number).value_or(0) : 0;
}

void readMomentTimes(const Json& list, std::vector<std::pair<std::int64_t, std::int64_t>>& into)
{
    for (const Json& entry : list) {
        const auto numbers = numbersOf(entry);
        // The first entry for a moment wins; later duplicates are dropped along with short entries
        // and times out of range.
        if (!numbers || numbers->size() < 2 || entryIn(into, (*numbers)[0]) || !storedAs(Stored::timeMs, (*numbers)[1]))
            continue;
        into.emplace_back((*numbers)[0], (*numbers)[1]);
    }
}

// One day's entry, [day, count, count, ...]: nothing when the day is unreadable; a
// count that is damaged or out of range reads as 0 and loses only itself.
std::optional<std::pair<std::int64_t, std::vector<std::int64_t>>> dayOf(const Json& entry)
{
    if (!entry.is_array() || entry.empty())
        return std::nullopt;
    const std::optional<std::int64_t> day = jsonread::intOf(entry.front());
    if (!day || !storedAs(Stored::day, *day))
        return std::nullopt;
    std::vector<std::int64_t> counts;
    // Counts beyond the known moments are ignored. The emptiness check above keeps the subtraction
    // from wrapping around.
    const std::size_t n = std::min<std::size_t>(entry.size() - 1, momentCount);
    counts.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::optional<std::int64_t> count = jsonread::intOf(entry[i]);
        counts.push_back(count ? storedAs(Stored::count, *count).value_or(0) : 0);
    }
    return std::pair { *day, std::move(counts) };
}

}

std::int64_t PetMemory::localDay(std::int64_t ms)
{
    return localDayOf(ms);
}

double PetMemory::bondKeep(double hurt, double seconds)
{
    if (!(seconds > 0))
        return 1.0;
    // The divisor is 12 days in seconds: full hurt lasting that long keeps about 37% of the bond,
    // and half the hurt about 61%.
    return std::exp(-clampTo(hurt, 0.0, 1.0) * seconds / 1'036'800.0);
}

double PetMemory::forgiveFactor(double bond)
{
    // Scales the grudge's half-life from 1.2 without a bond down to 0.8 at a full one, so close
    // pets forgive sooner.
    return 1.2 - 0.4 * clampTo(bond, 0.0, 1.0);
}

double PetMemory::mendFactor(double bond)
{
    // Kind moments mend 0.75 times as much without a bond and 1.25 times at a full one.
    return 0.75 + 0.5 * clampTo(bond, 0.0, 1.0);
}

double PetMemory::restingWarmth(const Soul& soul, double bond)
{
    return std::min(1.0, soul.restWarmth + 0.25 * clampTo(bond, 0.0, 1.0));
}

void PetMemory::apply(const MemoryOp& op, const Soul& soul, double bond, bool remote)
{
    if (!std::isfinite(op.strength))
        return;
    // Only real moments travel in the log; an unknown index would be replayed
    // everywhere for nothing.
    if (!remote && isMomentIndex(op.moment)) {
        // Every other device refuses a copy that logs operations it has not lived yet.
        for (MemoryOp& logged : log)
            takeBack(logged.atMs, op.atMs);
        log.push_back(op);
        // The log is trimmed by age first and then by number, dropping from the front, where the
        // earliest appended operations are.
        const std::int64_t oldest = op.atMs - logSpanMs;
        std::erase_if(log, [oldest](const MemoryOp& logged) { return logged.atMs < oldest; });
        if (log.size() > maxLog)
            log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - maxLog));
    }
    // Being chosen or released touches the age bookkeeping and leaves the feelings and their clock
    // alone.
    if (op.moment == MemoryOp::chosenMoment) {
        chosen(op.atMs);
        return;
    }
    if (op.moment == MemoryOp::releasedMoment) {
        released(op.atMs);
        return;
    }
    if (!isMomentIndex(op.moment))
        return;
    // An operation older than the memory's clock is played at that clock's time, since fading
    // cannot be undone.
    const std::int64_t t = std::max(op.atMs, atMs);
    const auto moment = static_cast<Moment>(op.moment);
    // Counted moments change feelings and the daily counts. Others become a note, with the
    // strength cut to an integer as its value.
    if (traitsOf(moment).counted)
        feel(moment, t, soul, bond, op.strength);
    else
        note(moment, t, truncateToInt(op.strength).value_or(0));
}

void PetMemory::advance(std::int64_t t, const Soul& soul, double bond)
{
    // Uses the same calculation as feelings(), so what a query shows is what the next moment
    // starts from.
    Affect affect { atMs, sting, grudge, warmth, recent };
    advanceAffect(affect, t, soul, bond);
    atMs = affect.atMs;
    sting = affect.sting;
    grudge = affect.grudge;
    warmth = affect.warmth;
    recent = affect.recent;
}

void PetMemory::feel(Moment moment, std::int64_t t, const Soul& soul, double bond, double strength)
{
    // Must come before the changes below, or the new hurt and warmth would fade over time that
    // passed before they happened.
    advance(t, soul, bond);
    const MomentTraits& traits = traitsOf(moment);
    const double hurt = traits.hurtWeight * strength;
    const double warm = traits.warmWeight * strength;
    double share = 1.0;
    // In a quick burst the first moment counts fully, the second about half and the third about a
    // third. Moments with neither hurt nor warmth do not add to the burst.
    if (hurt > 0 || warm > 0) {
        // Each further moment of a burst counts less.
        share = 1.0 / (recent + 1.0);
        recent += 1.0;
    }
    // Taken after the fading, so the threshold checks at the end see just the change this moment
    // made.
    const double before = std::max(sting, grudge);
    if (hurt > 0) {
        const double h = hurt * share * soul.sensitivity;
        // Hurt closes part of the gap to the cap, so it slows down as it nears it. With cap 1 and
        // h = 1, an unhurt pet goes to 0.15, and from 0.15 the same h leads to 0.2775.
        sting = std::min(soul.hurtCap, before + h * 0.15 * std::max(0.0, soul.hurtCap - before));
        warmth = std::max(0.0, warmth - warmth * 0.1 * std::min(1.0, h));
    }
    if (warm > 0) {
        const std::int64_t day = localDay(t);
        // The mending allowance starts afresh when the local day changes.
        if (day != mendDay) {
            mendDay = day;
            mended = 0.0;
        }
        // Mending is proportional to the present hurt and limited to what is left of the day's
        // allowance. With warm and share 1, bond 0.5 and hurt 0.5 it is 0.06 * 0.5 = 0.03.
        const double mend = clampTo(warm * share * 0.06 * mendFactor(bond) * std::max(sting, grudge), 0.0, dailyMendCap - mended);
        mended += mend;
        sting = std::max(0.0, sting - mend);
        grudge = std::max(0.0, grudge - mend);
        // Uses the hurt left after mending: a pet still hurt warms more slowly, and the gain
        // shrinks as warmth nears 1.
        warmth = std::min(1.0, warmth + soul.warmGain * 0.05 * warm * share * (1.0 - warmth) * (1.0 - std::max(sting, grudge)));
    }
    record(moment, t);
    const double after = std::max(sting, grudge);
    // A note needs a crossing of the level and a full day since the last note of its kind, so hurt
    // wavering around the level does not fill the list. A moment never seen has last time 0 and
    // passes.
    if (before < sulkLevel && after >= sulkLevel && t - lastTimeOf(Moment::sulked) >= msPerDay)
        note(Moment::sulked, t);
    // Fading alone never counts as making up: the drop must come from this moment, and the moment
    // must be warm.
    if (before >= sulkLevel && after < sulkLevel && warm > 0 && t - lastTimeOf(Moment::madeUp) >= msPerDay)
        note(Moment::madeUp, t);
}

void PetMemory::record(Moment moment, std::int64_t t)
{
    const int index = indexOf(moment);
    const std::int64_t day = localDay(t);
    std::vector<std::int64_t>& counts = days[day];
    // The row grows just far enough to hold this index: index 4 in a row of two gives five
    // entries, the new ones 0.
    if (counts.size() <= static_cast<std::size_t>(index))
        counts.resize(static_cast<std::size_t>(index) + 1, 0);
    ++counts[static_cast<std::size_t>(index)];

    // The later time is kept, so a moment replayed with an older time cannot move it back.
    if (auto* last = entryIn(lastAt, index))
        last->second = std::max(last->second, t);
    else
        lastAt.emplace_back(index, t);

    // The first occurrence is kept in firstAt; a repeat gets a note if its traits ask for one.
    if (!entryIn(firstAt, index))
        firstAt.emplace_back(index, t);
    else if (traitsOf(moment).noteRepeats)
        note(moment, t);

    // Keeps the maxDays days ending with this one. The loop after it bounds the map when it also
    // holds days later than this one, which the range erase does not reach.
    days.erase(days.begin(), days.upper_bound(day - static_cast<std::int64_t>(maxDays)));
    while (days.size() > maxDays)
        days.erase(days.begin());
}

void PetMemory::note(Moment moment, std::int64_t t, std::int64_t value)
{
    const int index = indexOf(moment);
    notes.push_back({ t, index, value });
    if (notes.size() > maxNotes)
        notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(notes.size() - maxNotes));
    // Counted moments have their first and last times set by record, which may itself call this;
    // setting them here is for the uncounted ones.
    if (traitsOf(moment).counted)
        return;
    if (!entryIn(firstAt, index))
        firstAt.emplace_back(index, t);
    if (auto* last = entryIn(lastAt, index))
        last->second = std::max(last->second, t);
    else
        lastAt.emplace_back(index, t);
}

void PetMemory::takeBackFuture(std::int64_t t)
{
    // Times up to the slack ahead of t are accepted, as clocks may differ a little.
    const std::int64_t horizon = t + clockSlackMs;
    // The memory's own clock ahead would hold every feeling where it stands until then (an
    // operation never moves it back), and the write counter, which follows the clock,
    // would go on counting from the future it claimed.
    takeBack(atMs, t);
    takeBack(writes, t);
    // A moment's last time in the future would keep it from being remembered again until then.
    for (auto* table : { &firstAt, &lastAt }) {
        for (auto& [moment, ms] : *table)
            takeBack(ms, t);
    }
    for (MemoryNote& n : notes)
        takeBack(n.atMs, t);
    for (MemoryOp& op : log)
        takeBack(op.atMs, t);
    takeBackDays(t);
    // A release 5 hours ahead of t with 20 hours lived is cut to 15, since those 5 hours cannot
    // have passed yet.
    if (seenAt > horizon) {
        // A finished stretch that ended ahead of the clock ended by t at the latest.
        if (chosenAt == 0)
            livedMs = std::max<std::int64_t>(0, livedMs - (seenAt - t));
        seenAt = t;
    }
    // A running stretch that claims to start in the future restarts at t, so the age can grow
    // again.
    if (chosenAt > horizon)
        chosenAt = t;
}

// Moves the counts of days too far ahead into today's row instead of losing them, up to the
// ceiling for one day.
void PetMemory::takeBackDays(std::int64_t t)
{
    const auto ahead = days.upper_bound(localDay(t + clockSlackMs));
    if (ahead == days.end())
        return;
    // May insert today's row, so the iterator taken above has to stay valid across an insertion.
    std::vector<std::int64_t>& counts = days[localDay(t)];
    std::int64_t room = mostMomentsADay;
    for (const std::int64_t count : counts)
        room -= count;
    for (auto day = ahead; day != days.end(); ++day) {
        if (counts.size() < day->second.size())
            counts.resize(day->second.size(), 0);
        for (std::size_t i = 0; i < day->second.size(); ++i) {
            // Takes what still fits. With a ceiling of 100 and 90 already counted, ahead counts of
            // 7 and 8 add 7 and 3, and the other 5 are dropped.
            const std::int64_t taken = std::clamp<std::int64_t>(day->second[i], 0, std::max<std::int64_t>(room, 0));
            counts[i] += taken;
            room -= taken;
        }
    }
    days.erase(ahead, days.end());
}

void PetMemory::chosen(std::int64_t t)
{
    // Length of the running stretch up to the given end, or 0 when none runs or the end lies
    // before its start.
    const auto stretchTo = [this](std::int64_t end) {
        return chosenAt != 0 && end - chosenAt > 0 ? end - chosenAt : 0;
    };
    const LifeStage before = lifeStageOf((livedMs + stretchTo(seenAt)) / msPerDay);
    // A stretch begins where the last one ended at the earliest: on a clock behind the
    // last release the time between was counted already.
    if (chosenAt == 0)
        chosenAt = std::max(t, seenAt);
    // Moves forward only, so being chosen again on a slower clock does not shorten the stretch.
    seenAt = std::max(seenAt, t);
    const LifeStage after = lifeStageOf((livedMs + stretchTo(std::max(t, seenAt))) / msPerDay);
    // The stage at the last sighting is compared with the stage now. Passing several stages in one
    // long gap leaves a single note, with the last stage as its value.
    if (after > before)
        note(Moment::grew, t, static_cast<std::int64_t>(after));
}

void PetMemory::released(std::int64_t t)
{
    // A second release in a row does nothing, so the same stretch is not added twice.
    if (chosenAt == 0)
        return;
    livedMs += std::max<std::int64_t>(0, t - chosenAt);
    chosenAt = 0;
    // The next stretch will start no earlier than this, which keeps the two from overlapping.
    seenAt = t;
}

std::int64_t PetMemory::ageMsAt(std::int64_t ms) const
{
    // A clock behind the last sighting is read as that sighting, so the pet does not grow younger.
    const std::int64_t running = chosenAt != 0 ? std::max<std::int64_t>(0, std::max(ms, seenAt) - chosenAt) : 0;
    return livedMs + running;
}

std::int64_t PetMemory::ageDaysAt(std::int64_t ms) const
{
    return ageMsAt(ms) / msPerDay;
}

Feelings PetMemory::feelings(std::int64_t ms, const Soul& soul, double bond) const
{
    Affect affect { atMs, sting, grudge, warmth, recent };
    advanceAffect(affect, ms, soul, bond);
    Feelings result;
    // The stronger of the two hurts is what shows: the sting right after an upset, often the
    // grudge later.
    result.hurt = std::max(affect.sting, affect.grudge);
    result.warmth = affect.warmth;
    result.ageDays = ageDaysAt(ms);
    result.stage = lifeStageOf(result.ageDays);
    result.zest = soul.zest;
    result.cling = soul.cling;
    result.rest = soul.restWarmth;
    return result;
}

std::int64_t PetMemory::count(Moment moment, std::int64_t day) const
{
    const auto found = days.find(day);
    const auto index = static_cast<std::size_t>(indexOf(moment));
    if (found == days.end() || found->second.size() <= index)
        return 0;
    return found->second[index];
}

std::int64_t PetMemory::countOver(Moment moment, std::int64_t endDay, std::int64_t n) const
{
    std::int64_t sum = 0;
    // Visits the stored days of the n days ending with endDay, both ends included: endDay 20 and n
    // 7 cover 14 to 20.
    for (auto it = days.lower_bound(endDay - n + 1); it != days.end() && it->first <= endDay; ++it)
        sum += count(moment, it->first);
    return sum;
}

std::int64_t PetMemory::lastTimeOf(Moment moment) const
{
    return timeIn(lastAt, indexOf(moment));
}

std::int64_t PetMemory::firstTimeOf(Moment moment) const
{
    return timeIn(firstAt, indexOf(moment));
}

std::string PetMemory::encode() const
{
    Json map = Json::object();
    map["v"] = 1;
    map["at"] = atMs;
    map["s"] = sting;
    map["g"] = grudge;
    map["w"] = warmth;
    map["b"] = recent;
    map["md"] = mendDay;
    map["m"] = mended;
    map["l"] = livedMs;
    map["f"] = chosenAt;
    map["se"] = seenAt;
    map["wr"] = writes;
    Json dayList = Json::array();
    for (const auto& [day, counts] : days) {
        Json entry = Json::array({ day });
        std::size_t used = counts.size();
        // Trailing zeros are left out because a missing count reads as 0 anyway: 2, 0, 1, 0, 0 is
        // written as 2, 0, 1. Inner zeros must stay, as position tells the moment.
        while (used > 0 && counts[used - 1] == 0)
            --used;
        for (std::size_t i = 0; i < used; ++i)
            entry.push_back(counts[i]);
        dayList.push_back(std::move(entry));
    }
    map["d"] = std::move(dayList);
    Json noteList = Json::array();
    for (const MemoryNote& n : notes)
        noteList.push_back(Json::array({ n.atMs, n.moment, n.value }));
    map["n"] = std::move(noteList);
    const auto timeList = [](const auto& table) {
        Json list = Json::array();
        for (const auto& [moment, ms] : table)
            list.push_back(Json::array({ moment, ms }));
        return list;
    };
    map["fi"] = timeList(firstAt);
    map["la"] = timeList(lastAt);
    Json logList = Json::array();
    for (const MemoryOp& op : log)
        logList.push_back(op.toList());
    map["lg"] = std::move(logList);
    return map.dump();
}

// Gives nothing for text that is empty, unparsable or not an object, so callers can tell that from
// a memory with damaged fields.
std::optional<PetMemory> PetMemory::decode(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto parsed = jsonread::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& map = *parsed;
    PetMemory memory;
    // A damaged field loses only itself: scalars fall back to 0, and list entries
    // that cannot be read are left out.
    memory.atMs = storedOr0(map, "at", Stored::timeMs);
    memory.sting = clampTo(jsonread::doubleOr(map, "s", 0.0), 0.0, 1.0);
    memory.grudge = clampTo(jsonread::doubleOr(map, "g", 0.0), 0.0, 1.0);
    memory.warmth = clampTo(jsonread::doubleOr(map, "w", 0.0), 0.0, 1.0);
    // Must not be negative, because the burst share divides by this plus 1.
    memory.recent = std::max(0.0, jsonread::doubleOr(map, "b", 0.0));
    memory.mendDay = storedOr0(map, "md", Stored::day);
    memory.mended = clampTo(jsonread::doubleOr(map, "m", 0.0), 0.0, dailyMendCap);
    memory.livedMs = storedOr0(map, "l", Stored::spanMs);
    memory.chosenAt = storedOr0(map, "f", Stored::timeMs);
    memory.seenAt = storedOr0(map, "se", Stored::timeMs);
    // The write counter rises to the clock's time at each write.
    memory.writes = storedOr0(map, "wr", Stored::timeMs);

    for (const Json& entry : listAt(map, "d")) {
        if (auto day = dayOf(entry))
            memory.days.emplace(std::move(*day));
    }
    for (const Json& entry : listAt(map, "n")) {
        const auto numbers = numbersOf(entry);
        // A note may omit its value, which then reads as 0, but a value out of range drops the
        // whole note.
        if (!numbers || numbers->size() < 2 || !storedAs(Stored::timeMs, (*numbers)[0])
            || (numbers->size() >= 3 && ((*numbers)[2] < -largestStoredCount || (*numbers)[2] > largestStoredCount)))
            continue;
        memory.notes.push_back({ (*numbers)[0], (*numbers)[1], numbers->size() >= 3 ? (*numbers)[2] : 0 });
    }
    readMomentTimes(listAt(map, "fi"), memory.firstAt);
    readMomentTimes(listAt(map, "la"), memory.lastAt);
    for (const Json& entry : listAt(map, "lg")) {
        if (const auto op = MemoryOp::fromList(entry))
            memory.log.push_back(*op);
    }
    return memory;
}

DayFeelings DayFeelings::of(const PetMemory& memory, const Feelings& feelings, std::int64_t ms, double energy)
{
    const std::int64_t day = PetMemory::localDay(ms);
    double rough = 0.0;
    // Adds up today's moments weighted by how much each hurts, whatever the strength they came
    // with.
    for (int i = 0; i < momentCount; ++i)
        rough += traitsOf(i).hurtWeight * static_cast<double>(memory.count(static_cast<Moment>(i), day));
    // Strokes and tosses count half as much as play: 2 plays and 4 strokes make 4.
    const double fun = static_cast<double>(memory.count(Moment::played, day))
        + 0.5 * static_cast<double>(memory.count(Moment::stroke, day) + memory.count(Moment::tossed, day));
    // The exponential squeezes open-ended sums below 1, so further moments add less and less: a
    // sum of 4 gives about 0.63, and 8 about 0.86.
    return { feelings.warmth, 1.0 - std::exp(-0.25 * rough), 1.0 - std::exp(-0.25 * fun), energy, feelings.hurt };
}

}
