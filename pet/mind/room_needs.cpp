/*
 * Keeps three needs as levels from 0 to 1 that fall steadily with time, along with daily records
 * of treats and shared finds. No timer lowers the levels: they are stored as they stood at `at`,
 * and the present values are worked out when asked for. An action first settles the fall up to
 * now, then adds its gain. Changes stay in memory until the caller saves them.
 */
#include "pet/mind/room_needs.h"

#include "toolkit/json_read.h"
#include "toolkit/numbers.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>

#include <algorithm>

namespace pemmo {

namespace {

using Json = jsonread::Json;

// How long a need takes to fall from full to empty.
constexpr double fullSpanMs = 50'400'000.0; // 14 hours
constexpr double cleanSpanMs = 108'000'000.0; // 30 hours
// At this span the level loses 0.1 an hour.
constexpr double playedSpanMs = 36'000'000.0; // 10 hours

double unit(double value)
{
    return clampTo(value, 0.0, 1.0);
}

// Reads one number member; false when it is there with the wrong type, or is an
// integer outside the span of its kind.
template<typename T>
bool readNumber(const Json& object, std::string_view key, T& out, Stored kind = Stored::count)
{
    // A missing or null member counts as read and leaves the default in place.
    const Json* value = jsonread::member(object, key);
    if (value == nullptr || value->is_null())
        return true;
    if constexpr (std::is_same_v<T, double>) {
        const auto number = jsonread::doubleOf(*value);
        if (!number)
            return false;
        // A level outside 0 to 1 is pulled into range, while an integer out of its span fails the
        // read.
        out = unit(*number);
    } else {
        const auto number = jsonread::intOf(*value);
        if (!number || !storedAs(kind, *number))
            return false;
        out = *number;
    }
    return true;
}

}

// Takes the start of the local day and counts it in UTC days, so results are meant to be compared
// with each other, not with calendar dates.
std::int64_t RoomNeeds::dayOf(std::int64_t ms)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
    return date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch() / 86'400'000;
}

RoomNeeds RoomNeeds::load(const PrefsStore* store)
{
    if (store == nullptr)
        return {};
    const auto text = store->getText(std::string(prefKey));
    return decode(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

RoomNeeds RoomNeeds::decode(std::optional<std::string_view> text)
{
    if (!text)
        return {};
    const auto json = jsonread::parse(*text);
    if (!json || !json->is_object())
        return {};
    RoomNeeds needs;
    // One unreadable number discards the whole record, including those already read.
    const bool numbersRead = readNumber(*json, "f", needs.full) && readNumber(*json, "c", needs.clean)
        && readNumber(*json, "p", needs.played) && readNumber(*json, "at", needs.at, Stored::timeMs)
        && readNumber(*json, "td", needs.treatsDay, Stored::day) && readNumber(*json, "tu", needs.treatsUsed)
        && readNumber(*json, "sd", needs.sharedDay, Stored::day);
    if (!numbersRead)
        return {};
    if (const Json* shared = jsonread::member(*json, "sh"); shared != nullptr && !shared->is_null()) {
        if (!shared->is_array())
            return {};
        for (const Json& item : *shared) {
            // An item that is not a text is kept as its JSON text, so 7 becomes "7", and repeats
            // are dropped.
            std::string id = item.is_string() ? item.get<std::string>() : item.dump();
            if (std::find(needs.shared.begin(), needs.shared.end(), id) == needs.shared.end())
                needs.shared.push_back(std::move(id));
        }
    }
    return needs;
}

std::string RoomNeeds::encode() const
{
    // These keys must match those in decode, where an unknown key is ignored and the default
    // stays.
    Json json = Json::object();
    json["f"] = full;
    json["c"] = clean;
    json["p"] = played;
    json["at"] = at;
    json["td"] = treatsDay;
    json["tu"] = treatsUsed;
    json["sd"] = sharedDay;
    json["sh"] = shared;
    return json.dump();
}

bool RoomNeeds::save(PrefsStore* store) const
{
    return store != nullptr && store->put(std::string(prefKey), encode());
}

RoomNeeds::Levels RoomNeeds::at3(std::int64_t nowMs) const
{
    const double elapsed = (at != 0 && nowMs > at) ? static_cast<double>(nowMs - at) : 0.0;
    return { unit(full - elapsed / fullSpanMs), unit(clean - elapsed / cleanSpanMs), unit(played - elapsed / playedSpanMs) };
}

double RoomNeeds::happy(std::int64_t nowMs) const
{
    const Levels levels = at3(nowMs);
    // Three empty needs still give 0.15, and three full ones give 1.
    return unit(0.15 + 0.85 * (levels.full + levels.clean + levels.played) / 3.0);
}

int RoomNeeds::treatsLeft(std::int64_t nowMs) const
{
    // A count from another day no longer applies, so the full allowance is back without a reset.
    if (dayOf(nowMs) != treatsDay)
        return treatsPerDay;
    return static_cast<int>(std::max<std::int64_t>(treatsPerDay - treatsUsed, 0));
}

bool RoomNeeds::sharedToday(std::string_view findId, std::int64_t nowMs) const
{
    return dayOf(nowMs) == sharedDay && std::find(shared.begin(), shared.end(), findId) != shared.end();
}

// Must run before a gain is added, or the time already passed would be taken off the gain as well.
void RoomNeeds::bringUpTo(std::int64_t nowMs)
{
    const Levels levels = at3(nowMs);
    full = levels.full;
    clean = levels.clean;
    played = levels.played;
    at = nowMs;
}

bool RoomNeeds::feed(std::int64_t nowMs)
{
    if (treatsLeft(nowMs) <= 0)
        return false;
    bringUpTo(nowMs);
    const std::int64_t day = dayOf(nowMs);
    // The old count is dropped at the first treat of a new day, before this one is counted.
    if (day != treatsDay) {
        treatsDay = day;
        treatsUsed = 0;
    }
    ++treatsUsed;
    full = unit(full + 0.34);
    played = unit(played + 0.05);
    return true;
}

// Each find works once a day. A repeat returns false and changes nothing.
bool RoomNeeds::share(std::string_view findId, std::int64_t nowMs)
{
    if (sharedToday(findId, nowMs))
        return false;
    bringUpTo(nowMs);
    const std::int64_t day = dayOf(nowMs);
    if (day != sharedDay) {
        sharedDay = day;
        shared.clear();
    }
    shared.emplace_back(findId);
    full = unit(full + 0.5);
    played = unit(played + 0.1);
    return true;
}

void RoomNeeds::play(std::int64_t nowMs)
{
    bringUpTo(nowMs);
    played = unit(played + 0.4);
}

// Has no daily limit. One grooming makes up for 2.4 hours of the 30-hour fall.
void RoomNeeds::groom(std::int64_t nowMs)
{
    bringUpTo(nowMs);
    clean = unit(clean + 0.08);
}

}
