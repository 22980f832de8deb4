#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pemmo::server {

// What this server has lately seen become of the tokens it made, kept in memory so that a
// request can be judged from its own bytes before any database work: a sign-in family
// revoked, a refresh token retired (and when), a code or sign-in token spent; and how
// many requests bearing one token are under way at once. What it holds is true for good
// (a family, once revoked, never lives again), so an answer drawn from it is the one the
// database would give; what it has forgotten, or another server learnt, the database
// still tells. It keeps the newest `capacity` tokens.
class RecentTokens : public std::enable_shared_from_this<RecentTokens> {
public:
    explicit RecentTokens(std::size_t capacity = 65'536);

    // `key` names the token and what it is ("family …", "token <hash>", "code <hash>").
    void spend(const std::string& key);
    [[nodiscard]] bool isSpent(const std::string& key) const;
    // Retired at that time; a later retirement of the same token keeps the first.
    void retire(const std::string& key, std::int64_t atMs);
    [[nodiscard]] std::optional<std::int64_t> retiredAt(const std::string& key) const;
    // A request bearing the token is under way for as long as the ticket lives; nothing
    // when `maxAtOnce` are under way already.
    [[nodiscard]] std::shared_ptr<void> bear(const std::string& key, int maxAtOnce);

private:
    struct Seen {
        bool isSpent = false;
        std::optional<std::int64_t> retiredAtMs;
        int underWay = 0;
    };
    // The entry of the key, made (and the oldest forgotten) when new. Under the mutex.
    Seen& seen(const std::string& key);

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Seen> m_seen;
    std::deque<std::string> m_order;
};

}
