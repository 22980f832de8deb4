#include "server/write_admission.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pemmo::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto diskCheckEvery = std::chrono::seconds(1);
constexpr std::size_t pruneEvery = 1024;

double minutesBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count() / 60;
}

unsigned long long mebibytes(std::uint64_t bytes)
{
    return static_cast<unsigned long long>(bytes >> 20);
}

}

WriteAdmission::WriteAdmission(const UsageLimits& limits, std::filesystem::path disk)
    : m_limits(limits)
    , m_disk(std::move(disk))
{
}

std::optional<Response> WriteAdmission::judge(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes)
{
    if (plan.work != Work::write && plan.work != Work::outside)
        return std::nullopt;
    if (bodyBytes > smallWriteBytes && isDiskLow())
        return errorResponse(507, "the server's disk is nearly full: only small writes are taken for now");
    if (plan.work == Work::write && head.verifiedCaller)
        return spend(*head.verifiedCaller, bodyBytes);
    return std::nullopt;
}

std::optional<Response> WriteAdmission::spend(const std::string& user, std::uint64_t bodyBytes)
{
    const auto now = Clock::now();
    const auto writesPerMinute = static_cast<double>(m_limits.writesPerMinute);
    const auto bytesPerMinute = static_cast<double>(m_limits.writeBytesPerMinute);
    const std::lock_guard lock(m_mutex);
    Budget& budget = m_budgets.try_emplace(user, Budget { writesPerMinute, bytesPerMinute, now }).first->second;
    const double minutes = minutesBetween(budget.at, now);
    budget.writes = std::min(writesPerMinute, budget.writes + minutes * writesPerMinute);
    budget.bytes = std::min(bytesPerMinute, budget.bytes + minutes * bytesPerMinute);
    budget.at = now;
    // A body larger than a minute's bytes costs a minute's, so a full budget takes any.
    const double cost = std::min(static_cast<double>(bodyBytes), bytesPerMinute);
    if (budget.writes >= 1 && budget.bytes >= cost) {
        budget.writes -= 1;
        budget.bytes -= cost;
        if (++m_spentSincePrune >= pruneEvery)
            prune(now);
        return std::nullopt;
    }
    const double waitMinutes = std::max(std::max(0.0, 1 - budget.writes) / writesPerMinute,
        std::max(0.0, cost - budget.bytes) / bytesPerMinute);
    Response response = errorResponse(429, "this account writes too much at once; try again in a while");
    response.headers.emplace_back("Retry-After", std::to_string(static_cast<long long>(std::ceil(waitMinutes * 60))));
    return response;
}

void WriteAdmission::prune(Clock::time_point now)
{
    m_spentSincePrune = 0;
    std::erase_if(m_budgets, [&](const auto& entry) {
        const Budget& budget = entry.second;
        const double minutes = minutesBetween(budget.at, now);
        return budget.writes + minutes * static_cast<double>(m_limits.writesPerMinute) >= static_cast<double>(m_limits.writesPerMinute)
            && budget.bytes + minutes * static_cast<double>(m_limits.writeBytesPerMinute) >= static_cast<double>(m_limits.writeBytesPerMinute);
    });
}

bool WriteAdmission::isDiskLow()
{
    const auto now = Clock::now();
    const std::lock_guard lock(m_mutex);
    if (m_diskCheckedAt != Clock::time_point() && now - m_diskCheckedAt < diskCheckEvery)
        return m_diskIsLow;
    m_diskCheckedAt = now;
    struct statvfs disk {};
    if (::statvfs(m_disk.c_str(), &disk) != 0)
        return m_diskIsLow;
    const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    const bool isLow = free < m_limits.diskReserveBytes;
    if (isLow && !m_diskIsLow)
        std::fprintf(stderr,
            "pemmo-server: the disk of %s has %llu MiB free, less than the %llu MiB kept back: only small writes "
            "(sign-in, notes, settings) are taken until there is room again\n",
            m_disk.c_str(), mebibytes(free), mebibytes(m_limits.diskReserveBytes));
    else if (!isLow && m_diskIsLow)
        std::fprintf(stderr, "pemmo-server: the disk of %s has room again (%llu MiB free): every write is taken\n",
            m_disk.c_str(), mebibytes(free));
    m_diskIsLow = isLow;
    return isLow;
}

}
