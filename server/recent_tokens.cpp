/*
 * Remembers what became of tokens, in a map beside a queue of keys that decides which is forgotten
 * first. Writers and bear go through seen, which makes the entry and evicts older ones; the two
 * queries only look, so asking about an unknown key pushes nothing out. One mutex guards both
 * containers.
 */
#include "server/recent_tokens.h"

namespace pemmo::server {

RecentTokens::RecentTokens(std::size_t capacity)
    : m_capacity(capacity)
{
}

void RecentTokens::spend(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    seen(key).isSpent = true;
}

bool RecentTokens::isSpent(const std::string& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(key);
    return found != m_seen.end() && found->second.isSpent;
}

void RecentTokens::retire(const std::string& key, std::int64_t atMs)
{
    const std::lock_guard lock(m_mutex);
    Seen& entry = seen(key);
    if (!entry.retiredAtMs)
        entry.retiredAtMs = atMs;
}

std::optional<std::int64_t> RecentTokens::retiredAt(const std::string& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(key);
    return found == m_seen.end() ? std::nullopt : found->second.retiredAtMs;
}

std::shared_ptr<void> RecentTokens::bear(const std::string& key, int maxAtOnce)
{
    {
        const std::lock_guard lock(m_mutex);
        Seen& entry = seen(key);
        if (entry.underWay >= maxAtOnce)
            return nullptr;
        ++entry.underWay;
    }
    // The ticket owns nothing: its deleter only lowers the count, and the captured pointer keeps
    // this object alive until then. The deleter locks the mutex, so a ticket must not be dropped
    // while it is held.
    return std::shared_ptr<void>(this, [self = shared_from_this(), key](void*) {
        const std::lock_guard lock(self->m_mutex);
        const auto found = self->m_seen.find(key);
        if (found != self->m_seen.end() && found->second.underWay > 0)
            --found->second.underWay;
    });
}

RecentTokens::Seen& RecentTokens::seen(const std::string& key)
{
    const auto [entry, isNew] = m_seen.try_emplace(key);
    if (!isNew)
        return entry->second;
    m_order.push_back(key);
    // The oldest go first, except one under way, which goes to the back of the line.
    for (std::size_t looked = 0; m_seen.size() > m_capacity && looked < m_order.size(); ++looked) {
        // With room for two, A under way and B idle, a new C makes the queue A, B, C: A moves to
        // the back and B is forgotten. When none can go, the loop ends after one round and the map
        // stays over capacity.
        std::string oldest = std::move(m_order.front());
        m_order.pop_front();
        const auto found = m_seen.find(oldest);
        if (found == m_seen.end())
            continue;
        // Dropping the key just added would make the lookup at the end throw.
        if (found->second.underWay > 0 || oldest == key)
            m_order.push_back(std::move(oldest));
        else
            m_seen.erase(found);
    }
    return m_seen.at(key);
}

}
