#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemmo {

// Per visiting friend's style: visits, last visit and the favourite meet beat (-1 none).
struct FriendRecord {
    std::int64_t visits = 0;
    std::int64_t lastMs = 0;
    int favouriteBeat = -1;
    bool operator==(const FriendRecord&) const = default;
};

class Friends {
public:
    static constexpr int lastMeetBeat = 5; // the rest and found-you beats are never favourites

    // One more visit; counts are beat -> how often it was played, in that order.
    void visited(const std::string& id, std::int64_t nowMs, const std::vector<std::pair<int, int>>& counts);
    std::int64_t visits(const std::string& id) const;
    std::optional<int> favouriteBeat(const std::string& id) const;
    // Who actually visits: now and then an old friend instead of the announced one.
    std::string choose(const std::string& announced, const std::vector<std::string>& candidates, double r1,
                       double r2) const;

    // Records as "id:visits:lastMs:beat" joined by ",".
    std::string encode() const;
    // Bad pieces are dropped one by one; a repeated id takes the later values.
    [[nodiscard]] static Friends decode(const std::optional<std::string>& text);

    const std::vector<std::pair<std::string, FriendRecord>>& records() const { return m_records; }
    // Records in the given order; a repeated id keeps its first place and takes the later values.
    [[nodiscard]] static Friends of(const std::vector<std::pair<std::string, FriendRecord>>& records);
    bool operator==(const Friends&) const = default;

private:
    FriendRecord* find(const std::string& id);
    const FriendRecord* find(const std::string& id) const;

    std::vector<std::pair<std::string, FriendRecord>> m_records; // insertion order
};

}
