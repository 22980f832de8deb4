/*
 * Decides under the mutex whether a line is written or only counted, and prints after releasing
 * it, so a slow stderr does not hold up callers being kept back.
 */
#include "server/minute_log.h"

#include <cstdio>
#include <utility>

namespace pemmo::server {

MinuteLog::MinuteLog(std::string what)
    : m_what(std::move(what))
{
}

void MinuteLog::say(const std::string& detail, std::int64_t nowMs)
{
    std::uint64_t keptBack = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Without m_hasSaid, a first line at nowMs 5000 would be kept back, since 5000 - 0 is
        // under 60000.
        if (m_hasSaid && nowMs - m_saidMs < everyMs) {
            ++m_keptBack;
            return;
        }
        keptBack = std::exchange(m_keptBack, 0);
        m_hasSaid = true;
        m_saidMs = nowMs;
    }
    const std::string more = keptBack == 0 ? std::string()
                                           : " (and " + std::to_string(keptBack) + " more since the last such line)";
    std::fprintf(stderr, "pemmo-server: %s: %s%s\n", m_what.c_str(), detail.c_str(), more.c_str());
}

}
