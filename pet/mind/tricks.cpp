/*
 * Decides when a pet performs or offers a trick, counts the praise that follows, and turns the
 * result into JSON text and back. An offer made by turn() opens a short window in which praise()
 * may count once; enough praise moves the trick into the learned list, which later turns perform
 * from. Times and random numbers come from the caller, so the same input gives the same outcome.
 */
#include "pet/mind/tricks.h"

#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

using jsonread::Json;

// Maps r in 0..1 to an index: with 5 entries, 0.5 gives 2, and 1.0 gives 5, which is clamped to 4.
// The count must be at least 1, because count - 1 would wrap around at zero.
std::size_t pick(double r, std::size_t count)
{
    const double scaled = std::isfinite(r) ? std::floor(r * static_cast<double>(count)) : 0.0;
    return static_cast<std::size_t>(clampTo(scaled, 0.0, static_cast<double>(count - 1)));
}

std::int64_t praiseOf(const Tricks& tricks, std::string_view trick)
{
    const auto found = tricks.praised.find(trick);
    return found == tricks.praised.end() ? 0 : found->second;
}

}

bool Tricks::hasLearned(std::string_view trick) const
{
    return std::find(learned.begin(), learned.end(), trick) != learned.end();
}

std::optional<TrickResult> Tricks::turn(std::int64_t ms, double r1, double r2)
{
    if (ms - lastOfferAt < turnGapMs)
        return std::nullopt;
    std::vector<std::string_view> unlearned;
    for (const std::string_view trick : names) {
        if (!hasLearned(trick))
            unlearned.push_back(trick);
    }
    // With some tricks learned and some not, r1 below 0.4 performs and the rest offers. With all
    // learned it performs whatever r1 is.
    const bool perform = !learned.empty() && (unlearned.empty() || r1 < 0.4);
    if (!perform && unlearned.empty())
        return std::nullopt;
    // Performances start the 20-minute gap too, not only offers.
    lastOfferAt = ms;
    if (perform)
        return TrickResult { false, learned[pick(r2, learned.size())] };

    // The most praised unlearned trick, the earlier on a tie; by chance when none was praised.
    std::string_view best = unlearned.front();
    for (const std::string_view trick : unlearned) {
        if (praiseOf(*this, trick) > praiseOf(*this, best))
            best = trick;
    }
    if (praiseOf(*this, best) <= 0)
        best = unlearned[pick(r2, unlearned.size())];
    offered = std::string(best);
    offeredAt = ms;
    ++offers;
    return TrickResult { true, std::string(best) };
}

std::optional<TrickResult> Tricks::praise(std::int64_t ms, std::int64_t localDay)
{
    if (!offered || ms - offeredAt > praiseWindowMs)
        return std::nullopt;
    // Copied before the reset, which destroys the stored string; the reset makes one offer count
    // for one praise at most.
    const std::string trick = *offered;
    offered.reset();
    const std::int64_t count = ++praised[trick];
    std::set<std::int64_t>& praisedDays = days[trick];
    praisedDays.insert(localDay);
    // Three praises on day 10 and one on day 11 are enough. Four on day 10 are not, but a fifth on
    // day 11 then completes it.
    const bool learnedNow = !hasLearned(trick) && count >= 4 && praisedDays.size() >= 2;
    if (learnedNow)
        learned.push_back(trick);
    return TrickResult { learnedNow, trick };
}

std::string Tricks::encode() const
{
    Json map = Json::object();
    Json praisedMap = Json::object();
    for (const auto& [trick, count] : praised)
        praisedMap[trick] = count;
    map["praised"] = std::move(praisedMap);
    Json daysMap = Json::object();
    for (const auto& [trick, set] : days)
        daysMap[trick] = Json(std::vector<std::int64_t>(set.begin(), set.end()));
    map["days"] = std::move(daysMap);
    map["learned"] = learned;
    map["lastOfferAt"] = lastOfferAt;
    map["offers"] = offers;
    return map.dump();
}

// An unfit value inside a member returns what was read so far: a day list that is not an array
// keeps the praise counts but leaves learned empty and the numbers at 0. A member that is absent
// or of another outer type is passed over.
Tricks Tricks::decode(std::string_view text)
{
    Tricks tricks;
    if (text.empty())
        return tricks;
    const auto parsed = jsonread::parse(text);
    if (!parsed || !parsed->is_object())
        return tricks;
    const Json& map = *parsed;
    if (const Json* praised = jsonread::member(map, "praised"); praised && praised->is_object()) {
        for (const auto& [trick, value] : praised->items()) {
            const auto count = jsonread::intOf(value);
            if (!count || !storedAs(Stored::count, *count))
                return tricks;
            tricks.praised[trick] = *count;
        }
    }
    if (const Json* days = jsonread::member(map, "days"); days && days->is_object()) {
        for (const auto& [trick, value] : days->items()) {
            if (!value.is_array())
                return tricks;
            std::set<std::int64_t>& set = tricks.days[trick];
            for (const Json& day : value) {
                const auto number = jsonread::intOf(day);
                if (!number || !storedAs(Stored::day, *number))
                    return tricks;
                set.insert(*number);
            }
        }
    }
    if (const Json* learned = jsonread::member(map, "learned"); learned && learned->is_array()) {
        for (const Json& trick : *learned) {
            if (!trick.is_string())
                return tricks;
            tricks.learned.push_back(trick.get<std::string>());
        }
    }
    tricks.lastOfferAt = jsonread::intIn(map, "lastOfferAt", 0, latestStoredMs).value_or(0);
    tricks.offers = jsonread::intIn(map, "offers", 0, largestStoredCount).value_or(0);
    return tricks;
}

// The list is read after the praise counts and days, so an unfit value in those leaves it empty as
// well.
std::vector<std::string> Tricks::learnedOf(std::string_view text)
{
    return decode(text).learned;
}

}
