#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pemmo::server {

// Amounts held by each holder (a client, a network, a user) and by everyone together
// (connections, bytes of bodies), each kept under its ceiling. A hold gives its amount
// back when its last copy goes, and keeps the tally alive: at shutdown the listener can go
// before the connections that still hold theirs.
class Tally : public std::enable_shared_from_this<Tally> {
public:
    explicit Tally(std::size_t maxInAll)
        : m_maxInAll(maxInAll)
    {
    }

    // Counted among everyone's, under the ceiling less what is kept back; nothing,
    // taking nothing, past it.
    std::shared_ptr<void> inAll(std::size_t amount, std::size_t keptBack = 0)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!fitsInAll(amount, keptBack))
                return nullptr;
            m_inAll += amount;
        }
        return heldUntilGone([amount](Tally& tally) { tally.m_inAll -= amount; });
    }

    // Whether that much more would fit among everyone's now, taking nothing.
    [[nodiscard]] bool wouldFit(std::size_t amount, std::size_t keptBack = 0)
    {
        const std::lock_guard lock(m_mutex);
        return fitsInAll(amount, keptBack);
    }

    // One holder's share, and its ceiling.
    struct Share {
        std::string holder;
        std::size_t max = 0;
    };
    // Counted among each holder's (a client, and the networks it lies in); nothing,
    // taking nothing, past any of their ceilings.
    std::shared_ptr<void> forShares(std::vector<Share> shares, std::size_t amount)
    {
        {
            const std::lock_guard lock(m_mutex);
            const bool fits = std::all_of(shares.begin(), shares.end(), [&](const Share& share) {
                const auto found = m_perClient.find(share.holder);
                const std::size_t held = found == m_perClient.end() ? 0 : found->second;
                return held <= share.max && amount <= share.max - held;
            });
            if (!fits)
                return nullptr;
            for (const auto& share : shares)
                m_perClient[share.holder] += amount;
        }
        return heldUntilGone([shares = std::move(shares), amount](Tally& tally) {
            for (const auto& share : shares) {
                const auto found = tally.m_perClient.find(share.holder);
                if (found != tally.m_perClient.end() && (found->second -= amount) == 0)
                    tally.m_perClient.erase(found);
            }
        });
    }

    [[nodiscard]] std::size_t heldBy(const std::string& holder)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_perClient.find(holder);
        return found == m_perClient.end() ? 0 : found->second;
    }

private:
    bool fitsInAll(std::size_t amount, std::size_t keptBack) const
    {
        const std::size_t ceiling = m_maxInAll - std::min(keptBack, m_maxInAll);
        return m_inAll <= ceiling && amount <= ceiling - m_inAll;
    }

    // The deleter runs with a null pointer: the hold is its deleter.
    std::shared_ptr<void> heldUntilGone(std::function<void(Tally&)> release)
    {
        return std::shared_ptr<void>(static_cast<void*>(this), [self = shared_from_this(), release = std::move(release)](void*) {
            const std::lock_guard lock(self->m_mutex);
            release(*self);
        });
    }

    const std::size_t m_maxInAll;
    std::mutex m_mutex;
    std::size_t m_inAll = 0;
    std::unordered_map<std::string, std::size_t> m_perClient;
};

// The shares of a client and of the wider networks it lies in (see trusted_proxies.h).
[[nodiscard]] std::vector<Tally::Share> sharesOf(const std::string& client, std::size_t perClient, std::size_t per56,
    std::size_t per48);

}
