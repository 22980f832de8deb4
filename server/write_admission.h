#pragma once

#include "server/http_message.h"
#include "server/usage_limits.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pemmo::server {

// Whether a write may begin, judged from its head and the body it promises, and what it
// costs. A signed-in user writes at most a budget of documents and of bytes a minute, a
// minute's worth at once (429, with the seconds until there is room); a write spends it
// from its head, so a head whose body is held back, or never comes, costs what it
// promised, while one the server kept from running (no room, no worker, the database
// busy or full) is given it back. Callers
// not signed in write at most a number of requests a minute from one address or prefix.
// While the disk under the data folder has less free than its reserve, only small writes
// are taken, a few a minute of each user and of everyone (507 past them); under its floor
// only sign-in and deletes: the log says when each starts and ends. On PostgreSQL, whose
// disk this server cannot see, the reserve is left to PostgreSQL.
class WriteAdmission {
public:
    // Bodies up to this size are small.
    static constexpr std::uint64_t smallWriteBytes = 64 * 1024;

    // The free bytes of the disk a folder lies on; nothing when it cannot be told.
    using FreeBytes = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;
    [[nodiscard]] static std::optional<std::uint64_t> freeBytesOf(const std::filesystem::path& folder);

    // `disk`: the folder whose disk the store writes to; none where the server cannot see it.
    WriteAdmission(const UsageLimits& limits, std::optional<std::filesystem::path> disk, FreeBytes freeBytes = freeBytesOf);

    // Nothing when the write may begin, and it is charged from now on; else the refusal.
    [[nodiscard]] std::optional<Response> judge(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes);
    // Gives back that many writes, and the bytes a write promising `chargedBytes` was
    // charged beyond what `keptBytes` would have been.
    void giveBack(const Request& head, const RoutePlan& plan, std::uint64_t chargedBytes, std::uint64_t keptBytes, std::uint64_t writes);
    // A write of the request's that has run: what it takes of the disk's reserve.
    void spend(const Request& request, const RoutePlan& plan);
    // More documents of a write that has run (a commit's after its first).
    void spendDocuments(const std::string& user, std::uint64_t documents);

private:
    enum class Disk { roomy, low, belowFloor };

    // What a budget holds of its minute's worth, as it stood at `at`; it fills back steadily.
    struct Bucket {
        double level = 0;
        std::chrono::steady_clock::time_point at;
        double perMinute = 0;
    };

    [[nodiscard]] std::optional<Response> judgeDisk(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes);
    [[nodiscard]] std::optional<Response> judgeAddress(const std::string& client);
    [[nodiscard]] std::optional<Response> judgeBudget(const std::string& user, std::uint64_t bodyBytes);
    // The bucket as it stands now; made full when new. Under the mutex.
    Bucket& bucket(const std::string& key, double perMinute, std::chrono::steady_clock::time_point now);
    // Drops buckets that have filled up again, once many were made, so idle callers cost
    // nothing. Under the mutex, before any bucket is held.
    void prune(std::chrono::steady_clock::time_point now);
    // As the disk stands, for a write promising `bodyBytes` more.
    [[nodiscard]] Disk diskState(std::uint64_t bodyBytes);

    const UsageLimits m_limits;
    const std::optional<std::filesystem::path> m_disk;
    const FreeBytes m_freeBytes;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    std::size_t m_madeSincePrune = 0;
    std::chrono::steady_clock::time_point m_diskCheckedAt;
    std::uint64_t m_bytesSinceDiskCheck = 0;
    Disk m_diskState = Disk::roomy;
};

}
