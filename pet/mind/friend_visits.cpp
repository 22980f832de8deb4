/*
 * Keeps one record per visiting friend and uses the visit counts to decide who comes next. Each
 * visit raises a count and may change the favourite beat; choose then weighs candidates by those
 * counts. Records sit in a vector searched from the front, so insertion order survives encoding
 * and decoding. Decoding passes its checked pieces through of, which merges repeated ids.
 */
#include "pet/mind/friend_visits.h"

#include "pet/mind/habit_text.h"
#include "toolkit/numbers.h"

namespace pemmo {

// The pointer leads into m_records and is good only until the next insertion, which may move the
// records.
FriendRecord* Friends::find(const std::string& id)
{
    for (auto& [key, record] : m_records) {
        if (key == id)
            return &record;
    }
    return nullptr;
}

const FriendRecord* Friends::find(const std::string& id) const
{
    return const_cast<Friends*>(this)->find(id);
}

void Friends::visited(const std::string& id, std::int64_t nowMs, const std::vector<std::pair<int, int>>& counts)
{
    // Starting at 0 with a strict comparison, a beat never played cannot win and the first of
    // equals stays: beats 1 and 3 played twice each give 1.
    int best = -1;
    int bestCount = 0;
    for (const auto& [beat, count] : counts) {
        // Only meet beats can be favourites.
        if (beat >= 0 && beat <= lastMeetBeat && count > bestCount) {
            best = beat;
            bestCount = count;
        }
    }
    FriendRecord* record = find(id);
    if (record == nullptr) {
        m_records.emplace_back(id, FriendRecord {});
        record = &m_records.back().second;
    }
    record->visits += 1;
    record->lastMs = nowMs;
    // Without a meet beat this time, the favourite from an earlier visit stays.
    if (best != -1)
        record->favouriteBeat = best;
}

std::int64_t Friends::visits(const std::string& id) const
{
    const FriendRecord* record = find(id);
    return record == nullptr ? 0 : record->visits;
}

std::optional<int> Friends::favouriteBeat(const std::string& id) const
{
    const FriendRecord* record = find(id);
    if (record == nullptr || record->favouriteBeat < 0)
        return std::nullopt;
    return record->favouriteBeat;
}

std::string Friends::choose(const std::string& announced, const std::vector<std::string>& candidates, double r1,
                            double r2) const
{
    std::vector<std::pair<const std::string*, std::int64_t>> known;
    double total = 0;
    for (const std::string& id : candidates) {
        const std::int64_t n = visits(id);
        if (n >= 1) {
            known.emplace_back(&id, n);
            total += double(n);
        }
    }
    // Written as a negation so that a NaN r1 also keeps the announced friend.
    if (known.empty() || !(r1 < 0.6))
        return announced;
    // A weighted walk in candidate order: with visits 3 and 1, r2 = 0.5 gives t = 2 and picks the
    // first, r2 = 0.9 gives 3.6 and picks the second.
    double t = r2 * total;
    for (const auto& [id, n] : known) {
        t -= double(n);
        if (t <= 0)
            return *id;
    }
    // Reached only if t is still above 0 after the last candidate, for instance with r2 above 1.
    return *known.back().first;
}

std::string Friends::encode() const
{
    std::string out;
    for (const auto& [id, record] : m_records) {
        if (!out.empty())
            out += ',';
        out += id + ':' + std::to_string(record.visits) + ':' + std::to_string(record.lastMs) + ':'
            + std::to_string(record.favouriteBeat);
    }
    return out;
}

Friends Friends::decode(const std::optional<std::string>& text)
{
    std::vector<std::pair<std::string, FriendRecord>> records;
    if (!text || text->empty())
        return {};
    for (const std::string_view piece : splitAt(*text, ',')) {
        const std::vector<std::string_view> parts = splitAt(piece, ':');
        if (parts.size() != 4 || parts[0].empty())
            continue;
        const std::optional<std::int64_t> visits = parseWholeInt(parts[1]);
        const std::optional<std::int64_t> lastMs = parseWholeInt(parts[2]);
        const std::optional<std::int64_t> beat = parseWholeInt(parts[3]);
        // The beat is range-checked while still 64 bits wide, so the narrowing to int below cannot
        // change it; -1 passes as no favourite.
        if (!visits || !lastMs || !beat || !storedAs(Stored::count, *visits) || !storedAs(Stored::timeMs, *lastMs)
            || *beat < -1 || *beat > lastMeetBeat)
            continue;
        records.emplace_back(std::string(parts[0]), FriendRecord { *visits, *lastMs, int(*beat) });
    }
    return of(records);
}

Friends Friends::of(const std::vector<std::pair<std::string, FriendRecord>>& records)
{
    Friends friends;
    for (const auto& [id, record] : records) {
        if (FriendRecord* existing = friends.find(id))
            *existing = record;
        else
            friends.m_records.emplace_back(id, record);
    }
    return friends;
}

}
