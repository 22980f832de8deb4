/*
 * Moves the desk's place, switches and habits between memory and a preferences store that may be
 * null. Small readers turn missing or unusable numbers into nothing or 0, and read builds the
 * whole start state from them, sharing reloadHabits with later syncs. The caller reads first, then
 * calls markRestored; until then keep and remember refuse to write. A takeover changes the store
 * alone, so habits already in memory show it only after another read or reloadHabits.
 */
#include "pet/desk/life/desk_keeper.h"

#include "pet/cloud/cloud_pets.h"
#include "pet/cloud/sync_merge.h"
#include "pet/desk/motion/pet_size.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pemmo {

namespace {

// NaN and infinities count as missing here, which the range checks of the callers rely on: NaN is
// neither below a minimum nor above a maximum and would pass them.
std::optional<double> finiteDouble(const PrefsStore* store, const std::string& key)
{
    if (!store)
        return std::nullopt;
    const std::optional<double> value = store->getDouble(key);
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// A stored number within [min, max], or nothing; one out of that span is also named in
// `outOfRange`, so the read can say so.
std::optional<double> doubleIn(const PrefsStore* store, const std::string& key, double min, double max,
    std::vector<std::string>& outOfRange)
{
    const std::optional<double> value = finiteDouble(store, key);
    if (value && (*value < min || *value > max)) {
        // Only a finite number outside the span gets its key listed; a missing or non-finite one
        // falls back without a log line.
        outOfRange.push_back(key);
        return std::nullopt;
    }
    return value;
}

// A stored time, or 0 (never); one outside the span of stored times is named in `outOfRange`.
std::int64_t timeIn(const PrefsStore* store, const std::string& key, std::vector<std::string>& outOfRange)
{
    const std::optional<std::int64_t> value = store ? store->getInt(key) : std::nullopt;
    if (value && !storedAs(Stored::timeMs, *value)) {
        outOfRange.push_back(key);
        return 0;
    }
    return value.value_or(0);
}

// A minute of the day, 0 up to 1440; anything else is not a learned minute.
std::optional<double> minuteOfDay(const PrefsStore* store, const std::string& key)
{
    // Fractions are allowed: 1439.5 is kept, while 1440 is refused because it would be midnight
    // again. A refused minute is not logged.
    const std::optional<double> minute = finiteDouble(store, key);
    return minute && *minute >= 0 && *minute < 1440 ? minute : std::nullopt;
}

std::optional<std::string> text(const PrefsStore* store, const std::string& key)
{
    return store ? store->getText(key) : std::nullopt;
}

// The view points into the string passed in. Callers hand it a temporary, which lives until the
// end of the full expression, so the result may be decoded there but must not be stored.
std::optional<std::string_view> view(const std::optional<std::string>& text)
{
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}

// The match is exact, case included: "topLeft" passes and "topleft" does not. Both read and
// storeLeashAnchor ask this, so an anchor that was stored is also accepted when read.
bool isLeashAnchor(std::string_view name)
{
    return std::find(std::begin(leashAnchors), std::end(leashAnchors), name) != std::end(leashAnchors);
}

DeskKeeper::DeskKeeper(PrefsStore* store, std::string petKey)
    : m_store(store)
    , m_petKey(std::move(petKey))
{
}

// For the pet key "abc", "deskFinds" becomes "deskFinds:abc". takeOver builds its keys in the same
// form, and the two must stay alike or moved records would not be found.
std::string DeskKeeper::perPet(std::string_view key) const
{
    std::string full(key);
    full += ':';
    full += m_petKey;
    return full;
}

StoredDesk DeskKeeper::read() const
{
    StoredDesk stored;
    // A size out of range is pulled to the nearest limit, whereas a leash length out of range is
    // dropped: 1.5 reads as 0.55, not as 1.0.
    if (const std::optional<double> size = finiteDouble(m_store, deskKey::size))
        stored.size = pet_size::clamp(*size);
    const std::optional<double> x = finiteDouble(m_store, deskKey::x);
    const std::optional<double> y = finiteDouble(m_store, deskKey::y);
    // One coordinate alone gives no place, so both must be present and finite.
    if (x && y)
        stored.position = DeskPoint { *x, *y };
    std::vector<std::string> outOfRange;
    if (m_store) {
        // These fallbacks equal the defaults in StoredDesk, which stand when there is no store;
        // change them together.
        stored.leashOn = m_store->getBool(deskKey::leash).value_or(false);
        stored.doze = m_store->getBool(deskKey::doze).value_or(true);
    }
    stored.leashSince = timeIn(m_store, deskKey::leashSince, outOfRange);
    if (const std::optional<std::string> anchor = text(m_store, deskKey::leashAnchor); anchor && isLeashAnchor(*anchor))
        stored.leashAnchor = anchor;
    stored.leashLength = doubleIn(m_store, deskKey::leashLength, StoredDesk::shortestLeash, StoredDesk::longestLeash, outOfRange)
                             .value_or(StoredDesk::defaultLeashLength);
    stored.errands = text(m_store, deskKey::errands);

    KeptHabits& habits = stored.habits;
    reloadHabits(habits);
    habits.revisitAt = timeIn(m_store, perPet(deskKey::revisitAt), outOfRange);
    habits.spots = Spots::decode(text(m_store, deskKey::spots));
    habits.workday = Workday::decode(text(m_store, deskKey::workday));
    habits.touchHours = Hours::decode(view(text(m_store, perPet(deskKey::touchHours))));
    habits.breakHours = Hours::decode(view(text(m_store, deskKey::breakHours)));
    habits.wakeMin = minuteOfDay(m_store, deskKey::wakeMin);
    habits.bedMin = minuteOfDay(m_store, deskKey::bedMin);
    // Reading repairs nothing: the bad entry stays in the store, and is logged at each read, until
    // something writes that key again.
    for (const std::string& key : outOfRange)
        qWarning("DeskKeeper: the stored %s is out of range and reads as its default", key.c_str());
    return stored;
}

// Each of these habits is replaced, not merged, so a change in memory that has not been kept yet
// is lost.
void DeskKeeper::reloadHabits(KeptHabits& habits) const
{
    const std::optional<std::string> finds = text(m_store, perPet(deskKey::finds));
    const std::optional<std::string> tally = text(m_store, perPet(deskKey::findTally));
    habits.finds = Finds::decode(finds.value_or(""), tally.value_or(""));
    habits.friends = Friends::decode(text(m_store, perPet(deskKey::friends)));
    habits.diary = DiaryLog::decode(view(text(m_store, perPet(deskKey::diary))));
    habits.milestones = growth::decodeMilestones(view(text(m_store, perPet(deskKey::milestones))));
}

void DeskKeeper::takeOver(std::string_view otherKey)
{
    // With equal keys the removal at the end would delete this pet's own records.
    if (!m_store || otherKey == m_petKey)
        return;
    const auto keyOf = [](std::string_view key, std::string_view pet) { return std::string(key) + ':' + std::string(pet); };
    // The records a sync carries merge as a sync merges two devices' copies.
    HabitMap mine;
    HabitMap theirs;
    bool found = false;
    for (const auto& [name, prefix] : CloudPets::habitTable()) {
        const std::optional<std::string> old = m_store->getText(keyOf(prefix, otherKey));
        // One old record is enough to start the merge. Missing ones go in as empty text, so both
        // maps hold every name of the table.
        found = found || old.has_value();
        theirs[name] = old.value_or("");
        mine[name] = m_store->getText(keyOf(prefix, m_petKey)).value_or("");
    }
    bool written = true;
    if (found) {
        const HabitMap merged = sync_merge::mergeHabits(mine, theirs);
        // The put stands before `&& written`, so a failed write does not stop the ones after it
        // from being tried.
        for (const auto& [name, prefix] : CloudPets::habitTable())
            written = m_store->put(keyOf(prefix, m_petKey), merged.at(name)) && written;
    }
    // The desk's own per-pet records: this pet's stay when it has them.
    for (const char* key : { deskKey::revisitAt, deskKey::touchHours }) {
        // The value is copied as it is stored, since the revisit time is a number and the touch
        // hours are text. If this pet has a revisit time but no touch hours, only the touch hours
        // are copied.
        const std::optional<PrefValue> old = m_store->get(keyOf(key, otherKey));
        if (old && !m_store->get(keyOf(key, m_petKey)))
            written = m_store->put(keyOf(key, m_petKey), *old) && written;
    }
    // The old records go only once all of them have their new place.
    if (!written) {
        qWarning("DeskKeeper: the records under %s could not all be moved to %s", std::string(otherKey).c_str(), m_petKey.c_str());
        // The old records stay, so a later call can merge and move them again.
        return;
    }
    for (const auto& [name, prefix] : CloudPets::habitTable())
        m_store->remove(keyOf(prefix, otherKey));
    for (const char* key : { deskKey::revisitAt, deskKey::touchHours })
        m_store->remove(keyOf(key, otherKey));
}

// Writing is entry by entry, not one transaction: if one put fails, the others are still made.
bool DeskKeeper::keep(const KeptHabits& habits)
{
    if (!m_restored || !m_store)
        return false;
    std::vector<std::pair<std::string, PrefValue>> writes {
        { perPet(deskKey::finds), habits.finds.encode() },
        { perPet(deskKey::findTally), habits.finds.encodeTally() },
        { perPet(deskKey::friends), habits.friends.encode() },
        { perPet(deskKey::diary), habits.diary.encode() },
        { perPet(deskKey::revisitAt), habits.revisitAt },
        { deskKey::spots, habits.spots.encode() },
        { deskKey::workday, habits.workday.encode() },
        { perPet(deskKey::touchHours), habits.touchHours.encode() },
        { deskKey::breakHours, habits.breakHours.encode() },
        { perPet(deskKey::milestones), growth::encodeMilestones(habits.milestones) },
    };
    // A minute that has not been learned is left out rather than removed, so one stored earlier
    // remains.
    if (habits.wakeMin)
        writes.emplace_back(deskKey::wakeMin, *habits.wakeMin);
    if (habits.bedMin)
        writes.emplace_back(deskKey::bedMin, *habits.bedMin);
    bool all = true;
    for (const auto& [key, value] : writes)
        all = m_store->put(key, value) && all;
    if (!all)
        qWarning("DeskKeeper: some habits of %s were not written", m_petKey.c_str());
    // True means the writes were tried; a failed one shows only in the log.
    return true;
}

bool DeskKeeper::remember(DeskPoint position)
{
    // One coordinate that is not finite keeps both from being written, so the last good place
    // stays.
    if (!m_restored || !m_store || !std::isfinite(position.x) || !std::isfinite(position.y))
        return false;
    // One transaction: the place is kept whole, with one sync to disk at each arrival.
    return m_store->putAll({ { deskKey::x, position.x }, { deskKey::y, position.y } });
}

// This and the setters below do not wait for markRestored: each writes a value its caller passes
// in, not habits that may still be the empty defaults.
bool DeskKeeper::storeSize(double size)
{
    return m_store && std::isfinite(size) && m_store->put(deskKey::size, size);
}

bool DeskKeeper::storeLeashSince(std::int64_t ms)
{
    return m_store && m_store->put(deskKey::leashSince, ms);
}

bool DeskKeeper::storeLeash(bool on, std::int64_t sinceMs)
{
    if (!m_store)
        return false;
    const bool switched = m_store->put(deskKey::leash, on);
    // The second write is made even if the switch failed to store, and the result is true only
    // when both succeed. With the time removed, the next read gives 0.
    return (on ? m_store->put(deskKey::leashSince, sinceMs) : m_store->remove(deskKey::leashSince)) && switched;
}

bool DeskKeeper::storeLeashAnchor(const std::string& anchor)
{
    return m_store && isLeashAnchor(anchor) && m_store->put(deskKey::leashAnchor, anchor);
}

// Any finite factor is written; the span from 0.1 to 1.0 is applied when it is read.
bool DeskKeeper::storeLeashLength(double factor)
{
    return m_store && std::isfinite(factor) && m_store->put(deskKey::leashLength, factor);
}

// The log is stored and read back as plain text; its format is not checked here.
bool DeskKeeper::storeErrands(const std::string& log)
{
    return m_store && m_store->put(deskKey::errands, log);
}

}
