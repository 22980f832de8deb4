#pragma once

#include "server/http_message.h"
#include "server/usage_limits.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pemmo::server {

// Whether a write may begin, judged from its head and the body it promises. A signed-in
// user writes at most a budget of requests and of bytes a minute, a minute's worth at
// once (429, with the seconds until there is room); and while the disk under the data
// folder has less free than its reserve, only small writes are taken (507), so sign-in,
// notes and settings keep working: the log says when that starts and when it ends.
class WriteAdmission {
public:
    // Bodies up to this size are small.
    static constexpr std::uint64_t smallWriteBytes = 64 * 1024;

    WriteAdmission(const UsageLimits& limits, std::filesystem::path disk);

    [[nodiscard]] std::optional<Response> judge(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes);

private:
    // What a user has left of the budget, as it stood at `at`; it fills back steadily.
    struct Budget {
        double writes = 0;
        double bytes = 0;
        std::chrono::steady_clock::time_point at;
    };

    [[nodiscard]] std::optional<Response> spend(const std::string& user, std::uint64_t bodyBytes);
    [[nodiscard]] bool isDiskLow();
    // Drops budgets that have filled up again, so idle users cost nothing.
    void prune(std::chrono::steady_clock::time_point now);

    const UsageLimits m_limits;
    const std::filesystem::path m_disk;
    std::mutex m_mutex;
    std::unordered_map<std::string, Budget> m_budgets;
    std::size_t m_spentSincePrune = 0;
    std::chrono::steady_clock::time_point m_diskCheckedAt;
    bool m_diskIsLow = false;
};

}
