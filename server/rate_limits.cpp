/*
 * Limits how often a caller may ask, with one token bucket per caller and kind of ask. A bucket is
 * refilled from the time passed when it is looked at, so no timer runs, and take now and then
 * sweeps out the full ones. One mutex covers it all.
 */
#include "server/rate_limits.h"

#include <algorithm>

namespace pemmo::server {

namespace {

constexpr std::size_t pruneEvery = 4096;

const RateLimit& limitOf(Limited what)
{
    return rateLimits[static_cast<std::size_t>(what)];
}

}

std::string RateLimits::keyOf(const std::string& caller, Limited what)
{
    return std::to_string(static_cast<int>(what)) + " " + caller;
}

void RateLimits::refill(Bucket& bucket, std::int64_t nowMs)
{
    const RateLimit& limit = limitOf(bucket.what);
    const double elapsed = double(std::max<std::int64_t>(0, nowMs - bucket.atMs));
    // With a burst of 60 in 60'000 ms, 500 ms bring back half a token; the cap keeps a long pause
    // from saving up more than one burst.
    bucket.tokens = std::min(double(limit.burst), bucket.tokens + elapsed * limit.burst / double(limit.windowMs));
    // A clock set back neither costs tokens nor lets the same span count twice.
    bucket.atMs = std::max(bucket.atMs, nowMs);
}

bool RateLimits::take(const std::string& caller, Limited what, std::int64_t nowMs)
{
    const std::lock_guard lock(m_mutex);
    if (++m_takesSincePrune >= pruneEvery)
        prune(nowMs);
    auto [found, isNew] = m_buckets.try_emplace(keyOf(caller, what), Bucket { what, double(limitOf(what).burst), nowMs });
    Bucket& bucket = found->second;
    refill(bucket, nowMs);
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

int RateLimits::left(const std::string& caller, Limited what, std::int64_t nowMs)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_buckets.find(keyOf(caller, what));
    if (found == m_buckets.end())
        return limitOf(what).burst;
    refill(found->second, nowMs);
    return static_cast<int>(found->second.tokens);
}

void RateLimits::prune(std::int64_t nowMs)
{
    m_takesSincePrune = 0;
    // Untouched for a whole window means full, and a missing bucket counts as full, so dropping it
    // changes no answer.
    std::erase_if(m_buckets, [nowMs](const auto& entry) {
        return nowMs - entry.second.atMs >= limitOf(entry.second.what).windowMs;
    });
}

}
