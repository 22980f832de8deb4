/*
 * Judges a write from its head: first the free disk, then budgets that refill steadily with time.
 * judge() charges a user's or address's budget at once but only checks the low-disk ones, which
 * spend() charges after the write has run. giveBack() returns what an unrun write was charged, and
 * spendDocuments() charges a user for further documents, so a level can fall below zero and must
 * refill before the next write passes. Budgets and the last known disk state share one mutex,
 * which the disk check and the budget check take separately.
 */
#include "server/write_admission.h"

#include "server/trusted_proxies.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pemmo::server {

namespace {

using Clock = std::chrono::steady_clock;

// The disk is looked at again after a second, or sooner once writes have promised this
// much since: a disk written fast would otherwise pass its reserve by a second's writes.
constexpr auto diskCheckEvery = std::chrono::seconds(1);
constexpr std::uint64_t diskCheckBytes = 1 << 20;
// Counts buckets newly made, not calls, so a sweep over the whole map is paid for by the callers
// that made it grow.
constexpr std::size_t pruneEvery = 1024;
// An address's /56 writes as much as four addresses, its /48 as eight, as with connections.
constexpr double per56 = 4;
constexpr double per48 = 8;
// While the disk is low a write counts at least this much: its rows and indexes take
// room whatever its body.
constexpr std::uint64_t leastLowDiskCost = 1024;

double minutesBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count() / 60;
}

unsigned long long mebibytes(std::uint64_t bytes)
{
    return static_cast<unsigned long long>(bytes >> 20);
}

// The seconds until a budget filling at `perMinute` has `missing` more.
std::string secondsUntil(double missing, double perMinute)
{
    // Rounded up, so a caller who waits that long finds room: 1 missing at 600 a minute is 0.1
    // seconds, told as "1".
    return std::to_string(static_cast<long long>(std::ceil(std::max(0.0, missing) / perMinute * 60)));
}

}

std::optional<std::uint64_t> WriteAdmission::freeBytesOf(const std::filesystem::path& folder)
{
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        return std::nullopt;
    // f_bavail leaves out the blocks kept for root, and is counted in units of f_frsize rather
    // than f_bsize. The cast comes before the product so that it is worked out in 64 bits.
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

WriteAdmission::WriteAdmission(const UsageLimits& limits, std::optional<std::filesystem::path> disk, FreeBytes freeBytes)
    : m_limits(limits)
    , m_disk(std::move(disk))
    , m_freeBytes(std::move(freeBytes))
{
}

// The disk comes first, so a write it refuses costs the user or address nothing. Work::outside is
// judged by the disk alone. A verified caller is charged to the account, anyone else to the
// address.
std::optional<Response> WriteAdmission::judge(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes)
{
    if (plan.work != Work::write && plan.work != Work::outside)
        return std::nullopt;
    if (auto refused = judgeDisk(head, plan, bodyBytes))
        return refused;
    if (plan.work != Work::write)
        return std::nullopt;
    return head.verifiedCaller ? judgeBudget(*head.verifiedCaller, bodyBytes) : judgeAddress(head.clientAddress);
}

std::optional<Response> WriteAdmission::judgeDisk(const Request& head, const RoutePlan& plan, std::uint64_t bodyBytes)
{
    if (plan.disk != DiskUse::grows)
        return std::nullopt;
    // Must come before the lock below: diskState() takes the same mutex, which is not recursive.
    switch (diskState(bodyBytes)) {
    case Disk::roomy:
        return std::nullopt;
    case Disk::belowFloor:
        return errorResponse(507, "the server's disk is full: only sign-in and deletes are taken for now");
    case Disk::low:
        break;
    }
    if (bodyBytes > smallWriteBytes)
        return errorResponse(507, "the server's disk is nearly full: only small writes are taken for now");
    const auto now = Clock::now();
    const double cost = static_cast<double>(std::max(bodyBytes, leastLowDiskCost));
    const std::lock_guard lock(m_mutex);
    prune(now);
    // With the default reserve of 256 MiB and its floor of 64 MiB, everyone together gets 192 /
    // 128 = 1.5 MiB a minute and one user an eighth, 192 KiB: three writes of the full 64 KiB, or
    // 192 of the least cost. Pointers into the map stay good while more buckets are added, since a
    // rehash moves no elements.
    std::vector<Bucket*> budgets { &bucket("low", static_cast<double>(m_limits.lowDiskBytesPerMinute()), now) };
    if (head.verifiedCaller)
        budgets.push_back(&bucket("low " + *head.verifiedCaller, static_cast<double>(m_limits.lowDiskBytesPerUserMinute()), now));
    // Nothing is taken here, so writes judged before an earlier one has run can pass on the same
    // level; spend() then takes the cost of each.
    for (const Bucket* budget : budgets) {
        if (budget->level < cost)
            return refusal(507, "the server's disk is nearly full: only a few small writes a minute are taken for now",
                secondsUntil(cost - budget->level, budget->perMinute));
    }
    return std::nullopt;
}

std::optional<Response> WriteAdmission::judgeAddress(const std::string& client)
{
    const auto now = Clock::now();
    const auto perMinute = static_cast<double>(m_limits.addressWritesPerMinute);
    const std::lock_guard lock(m_mutex);
    prune(now);
    std::vector<Bucket*> budgets { &bucket("address " + client, perMinute, now) };
    // The /56 comes first and the /48 second, which the factors below rely on. At 600 writes a
    // minute for the /64 they get 2400 and 4800; an IPv4 client has only its own budget.
    const auto networks = widerNetworksOf(client);
    for (std::size_t i = 0; i < networks.size(); ++i)
        budgets.push_back(&bucket("address " + networks[i], perMinute * (i == 0 ? per56 : per48), now));
    // Every budget is tested before one is charged, so a write refused for its /48 costs its /64
    // nothing.
    for (const Bucket* budget : budgets) {
        if (budget->level < 1)
            return refusal(429, "too many sign-ins and refreshes from your address; try again in a while",
                secondsUntil(1 - budget->level, budget->perMinute));
    }
    for (Bucket* budget : budgets)
        budget->level -= 1;
    return std::nullopt;
}

std::optional<Response> WriteAdmission::judgeBudget(const std::string& user, std::uint64_t bodyBytes)
{
    const auto now = Clock::now();
    const std::lock_guard lock(m_mutex);
    prune(now);
    Bucket& writes = bucket("writes " + user, static_cast<double>(m_limits.writesPerMinute), now);
    Bucket& bytes = bucket("bytes " + user, static_cast<double>(m_limits.writeBytesPerMinute), now);
    // A body larger than a minute's bytes costs a minute's, so a full budget takes any.
    const double cost = std::min(static_cast<double>(bodyBytes), bytes.perMinute);
    // Both budgets must have room before either is charged, so a refused write leaves them as they
    // were.
    if (writes.level >= 1 && bytes.level >= cost) {
        writes.level -= 1;
        bytes.level -= cost;
        return std::nullopt;
    }
    // The slower budget decides. With both empty and a body of 32 MiB against 64 MiB a minute, the
    // write needs 1 second and the bytes 30, so the answer is 30. A budget with room enough gives
    // zero or less and drops out.
    const auto wait = std::max(std::ceil((1 - writes.level) / writes.perMinute * 60), std::ceil((cost - bytes.level) / bytes.perMinute * 60));
    return refusal(429, "this account writes too much at once; try again in a while", std::to_string(static_cast<long long>(wait)));
}

void WriteAdmission::giveBack(const Request& head, const RoutePlan& plan, std::uint64_t chargedBytes, std::uint64_t keptBytes, std::uint64_t writes)
{
    // Only what judgeBudget() charged comes back; an address's writes stay spent.
    if (plan.work != Work::write || !head.verifiedCaller)
        return;
    const auto now = Clock::now();
    const std::string& user = *head.verifiedCaller;
    const std::lock_guard lock(m_mutex);
    prune(now);
    // A budget holds a minute's worth at most, and it was never charged more.
    Bucket& spentWrites = bucket("writes " + user, static_cast<double>(m_limits.writesPerMinute), now);
    // The budget may have refilled since the charge, so the sum is cut at a minute's worth.
    spentWrites.level = std::min(spentWrites.perMinute, spentWrites.level + static_cast<double>(writes));
    Bucket& bytes = bucket("bytes " + user, static_cast<double>(m_limits.writeBytesPerMinute), now);
    // A body was charged a minute's bytes at most, and so is what it keeps.
    const double charged = std::min(static_cast<double>(chargedBytes), bytes.perMinute);
    // At 64 MiB a minute, 10 MiB charged and 2 kept gives 8 back, while 100 charged and 70 kept
    // gives nothing, as both count as 64.
    const double kept = std::min(static_cast<double>(keptBytes), bytes.perMinute);
    bytes.level = std::min(bytes.perMinute, bytes.level + std::max(0.0, charged - kept));
}

void WriteAdmission::spend(const Request& request, const RoutePlan& plan)
{
    if (plan.work != Work::write && plan.work != Work::outside)
        return;
    const auto now = Clock::now();
    const auto bodyBytes = static_cast<double>(request.body.size());
    const std::lock_guard lock(m_mutex);
    prune(now);
    // Uses the state the last disk check left, without looking again, and the body's real size
    // rather than the promised one. A write judged while the disk was roomy is charged too if it
    // has become low since.
    if (plan.disk == DiskUse::grows && m_diskState == Disk::low) {
        const double cost = std::max(bodyBytes, static_cast<double>(leastLowDiskCost));
        bucket("low", static_cast<double>(m_limits.lowDiskBytesPerMinute()), now).level -= cost;
        if (request.verifiedCaller)
            bucket("low " + *request.verifiedCaller, static_cast<double>(m_limits.lowDiskBytesPerUserMinute()), now).level -= cost;
    }
}

void WriteAdmission::spendDocuments(const std::string& user, std::uint64_t documents)
{
    const auto now = Clock::now();
    const std::lock_guard lock(m_mutex);
    prune(now);
    // At most a minute's worth, as with bytes: a full budget takes the largest commit.
    Bucket& writes = bucket("writes " + user, static_cast<double>(m_limits.writesPerMinute), now);
    // The level may go below zero: 10,000 documents at 6000 a minute cost 6000, and from an empty
    // budget it takes a minute to get back to zero.
    writes.level -= std::min(static_cast<double>(documents), writes.perMinute);
}

WriteAdmission::Bucket& WriteAdmission::bucket(const std::string& key, double perMinute, Clock::time_point now)
{
    const auto [made, isNew] = m_buckets.try_emplace(key, Bucket { perMinute, now, perMinute });
    m_madeSincePrune += isNew ? 1 : 0;
    Bucket& found = made->second;
    // Refilled only when asked for, from the time passed: at 600 a minute, 3 seconds add 30. A new
    // bucket has no time behind it and stays full.
    found.level = std::min(perMinute, found.level + minutesBetween(found.at, now) * perMinute);
    found.at = now;
    found.perMinute = perMinute;
    return found;
}

void WriteAdmission::prune(Clock::time_point now)
{
    if (m_madeSincePrune < pruneEvery)
        return;
    m_madeSincePrune = 0;
    std::erase_if(m_buckets, [&](const auto& entry) {
        const Bucket& budget = entry.second;
        // A bucket that would be full by now is the same as one made anew, so dropping it forgets
        // nothing; one still short or below zero stays.
        return budget.level + minutesBetween(budget.at, now) * budget.perMinute >= budget.perMinute;
    });
}

WriteAdmission::Disk WriteAdmission::diskState(std::uint64_t bodyBytes)
{
    if (!m_disk)
        return Disk::roomy;
    const auto now = Clock::now();
    const std::lock_guard lock(m_mutex);
    // Counts promised bytes, so two writes of 600 KiB within a second make the second one look at
    // the disk again. An unset check time makes the first write look.
    m_bytesSinceDiskCheck += bodyBytes;
    if (m_diskCheckedAt != Clock::time_point() && now - m_diskCheckedAt < diskCheckEvery && m_bytesSinceDiskCheck < diskCheckBytes)
        return m_diskState;
    m_diskCheckedAt = now;
    // This write's bytes come after the disk was looked at.
    m_bytesSinceDiskCheck = bodyBytes;
    const auto free = m_freeBytes(*m_disk);
    // When the free space can't be told the last state stands, roomy at the start, and the next
    // look waits as after any other.
    if (!free)
        return m_diskState;
    // Both bounds are exclusive: with the defaults, 63 MiB free is below the floor, 64 is low and
    // 256 is roomy.
    const Disk state = *free < m_limits.diskFloorBytes() ? Disk::belowFloor
        : *free < m_limits.diskReserveBytes               ? Disk::low
                                                          : Disk::roomy;
    // Logged only on a change, so a disk that stays low doesn't write a line for every check.
    if (state == m_diskState)
        return state;
    m_diskState = state;
    const char* folder = m_disk->c_str();
    switch (state) {
    case Disk::roomy:
        std::fprintf(stderr, "pemmo-server: the disk of %s has room again (%llu MiB free): every write is taken\n", folder,
            mebibytes(*free));
        break;
    case Disk::low:
        std::fprintf(stderr,
            "pemmo-server: the disk of %s has %llu MiB free, less than the %llu MiB kept back: only small writes "
            "(sign-in, notes, settings), a few a minute, are taken until there is room again\n",
            folder, mebibytes(*free), mebibytes(m_limits.diskReserveBytes));
        break;
    case Disk::belowFloor:
        std::fprintf(stderr,
            "pemmo-server: the disk of %s has %llu MiB free, under its last %llu MiB: only sign-in and deletes are taken "
            "until there is room again\n",
            folder, mebibytes(*free), mebibytes(m_limits.diskFloorBytes()));
        break;
    }
    return state;
}

}
