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

bool RateLimits::take(const std::string& caller, Limited what, std::int64_t nowMs)
{
    const RateLimit& limit = limitOf(what);
    const std::lock_guard lock(m_mutex);
    if (++m_takesSincePrune >= pruneEvery)
        prune(nowMs);
    const std::string key = std::to_string(static_cast<int>(what)) + " " + caller;
    auto [found, isNew] = m_buckets.try_emplace(key, Bucket { what, double(limit.burst), nowMs });
    Bucket& bucket = found->second;
    const double elapsed = double(std::max<std::int64_t>(0, nowMs - bucket.atMs));
    bucket.tokens = std::min(double(limit.burst), bucket.tokens + elapsed * limit.burst / double(limit.windowMs));
    bucket.atMs = std::max(bucket.atMs, nowMs);
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimits::prune(std::int64_t nowMs)
{
    m_takesSincePrune = 0;
    std::erase_if(m_buckets, [nowMs](const auto& entry) {
        return nowMs - entry.second.atMs >= limitOf(entry.second.what).windowMs;
    });
}

}
