/*
 * Joins two stored copies of one pet's habits into one set of texts. mergeHabits decodes the texts
 * of both maps, hands each pair to the helper for its kind and encodes the results again; neither
 * input changes and nothing is kept between calls. Entries found in both copies are taken once and
 * counts take the larger side, so history the copies share is not doubled.
 */
#include "pet/cloud/sync_merge.h"

#include "pet/mind/diary.h"
#include "pet/mind/finds.h"
#include "pet/mind/friend_visits.h"
#include "pet/mind/habit_text.h"

#include <algorithm>
#include <set>

namespace pemmo::sync_merge {

namespace {

// A habit the map lacks reads as empty text, so a missing key and a stored empty one merge alike.
std::string valueOf(const HabitMap& map, const std::string& key)
{
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

// The union of two time-stamped lists (an entry in both counted once), oldest first, the latest `keep`.
template<typename Entry, typename Key>
std::vector<Entry> unionByTime(const std::vector<Entry>& a, const std::vector<Entry>& b, std::size_t keep, Key key)
{
    std::vector<Entry> all;
    // The call inside decltype is never run, so an empty `a` does no harm here.
    std::set<decltype(key(a.front()))> seen;
    for (const auto* list : { &a, &b }) {
        for (const Entry& entry : *list) {
            // `a` is walked first, so its copy of a shared entry is the one kept.
            if (seen.insert(key(entry)).second)
                all.push_back(entry);
        }
    }
    // The trim below cuts from the front and so needs ascending time: 45 entries with a `keep` of
    // 40 lose the 5 oldest. Entries of equal time stay in walking order.
    std::stable_sort(all.begin(), all.end(), [](const Entry& x, const Entry& y) { return x.ms < y.ms; });
    if (all.size() > keep)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(keep));
    return all;
}

Finds mergeFinds(const Finds& local, const Finds& other)
{
    auto recent = unionByTime(local.recent(), other.recent(), Finds::maxRecent,
        [](const FindAt& f) { return std::pair(f.id, f.ms); });
    std::vector<FindTally> tally = local.tally();
    for (const FindTally& theirs : other.tally()) {
        const auto mine = std::find_if(tally.begin(), tally.end(), [&](const FindTally& t) { return t.id == theirs.id; });
        if (mine == tally.end()) {
            tally.push_back(theirs);
            continue;
        }
        // The larger count, not the sum: 5 here and 7 there give 7, and merging the same copy
        // again changes nothing.
        mine->count = std::max(mine->count, theirs.count);
        mine->firstMs = std::min(mine->firstMs, theirs.firstMs);
    }
    return Finds(std::move(recent), std::move(tally));
}

Friends mergeFriends(const Friends& local, const Friends& other)
{
    auto records = local.records();
    for (const auto& [id, theirs] : other.records()) {
        const auto mine = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == id; });
        if (mine == records.end()) {
            records.emplace_back(id, theirs);
            continue;
        }
        FriendRecord& kept = mine->second;
        // Taken before `kept` may be replaced whole: 9 visits here against 4 in a later record
        // still give 9.
        const std::int64_t visits = std::max(kept.visits, theirs.visits);
        if (theirs.lastMs > kept.lastMs)
            kept = theirs;
        kept.visits = visits;
    }
    return Friends::of(records);
}

DiaryLog mergeDiary(const DiaryLog& local, const DiaryLog& other)
{
    const auto entries = unionByTime(local.entries(), other.entries(), DiaryLog::maxEntries,
        [](const DiaryEntry& e) { return std::pair(e.text, e.ms); });
    DiaryLog merged;
    for (const DiaryEntry& entry : entries)
        (void)merged.add(entry.text, entry.ms);
    return merged;
}

std::string mergeMilestones(const std::string& local, const std::string& other)
{
    // Days are held as numbers, which drops repeats and sorts by value: "3,30" and "30,7" become
    // "3,7,30". A piece that does not parse is left out.
    std::set<std::int64_t> days;
    for (const std::string* text : { &local, &other }) {
        for (const std::string_view piece : splitAt(*text, ',')) {
            if (const auto day = parseWholeInt(piece))
                days.insert(*day);
        }
    }
    std::string out;
    for (const std::int64_t day : days) {
        if (!out.empty())
            out += ',';
        out += std::to_string(day);
    }
    return out;
}

}

HabitMap mergeHabits(const HabitMap& local, const HabitMap& other)
{
    const Finds finds = mergeFinds(Finds::decode(valueOf(local, "finds"), valueOf(local, "tally")),
        Finds::decode(valueOf(other, "finds"), valueOf(other, "tally")));
    const Friends friends = mergeFriends(Friends::decode(valueOf(local, "friends")), Friends::decode(valueOf(other, "friends")));
    const DiaryLog diary = mergeDiary(DiaryLog::decode(valueOf(local, "diary")), DiaryLog::decode(valueOf(other, "diary")));
    // Only these five keys come back; a key of another name in either map is not carried over.
    return {
        { "finds", finds.encode() },
        { "tally", finds.encodeTally() },
        { "friends", friends.encode() },
        { "diary", diary.encode() },
        { "milestones", mergeMilestones(valueOf(local, "milestones"), valueOf(other, "milestones")) },
    };
}

}
