#include "pet/cloud/sync_bounds.h"

#include "pet/core/clock_slack.h"
#include "pet/mind/pet_memory.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace pemmo::syncbounds {

namespace {

constexpr std::string_view customPrefix = "custom:";

bool isPlainId(std::string_view id)
{
    return !id.empty() && id.size() <= longestId && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Whether any stamp of the memory's own history lies beyond the horizon.
bool isStampedAfter(const PetMemory& memory, std::int64_t horizonMs)
{
    const auto after = [horizonMs](std::int64_t ms) { return ms > horizonMs; };
    const auto timeAfter = [&after](const auto& entry) { return after(entry.second); };
    return after(memory.atMs) || after(memory.chosenAt) || after(memory.seenAt)
        || (!memory.days.empty() && memory.days.rbegin()->first > PetMemory::localDay(horizonMs))
        || std::any_of(memory.notes.begin(), memory.notes.end(), [&after](const MemoryNote& n) { return after(n.atMs); })
        || std::any_of(memory.firstAt.begin(), memory.firstAt.end(), timeAfter)
        || std::any_of(memory.lastAt.begin(), memory.lastAt.end(), timeAfter);
}

std::int64_t momentsIn(const std::vector<std::int64_t>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), std::int64_t { 0 });
}

// The moments of each local day once the copy is in: of the days the new operations
// fall on when they join ours, of every day of theirs when it comes in whole.
std::map<std::int64_t, std::int64_t> momentsByDay(const PetMemory& theirs, const std::vector<MemoryOp>& newOps, const PetMemory* ours)
{
    std::map<std::int64_t, std::int64_t> byDay;
    if (!ours) {
        for (const auto& [day, counts] : theirs.days)
            byDay[day] = momentsIn(counts);
        return byDay;
    }
    for (const MemoryOp& op : newOps) {
        const std::int64_t day = PetMemory::localDay(op.atMs);
        const auto [entry, isNew] = byDay.try_emplace(day, 0);
        if (isNew) {
            const auto kept = ours->days.find(day);
            entry->second = kept == ours->days.end() ? 0 : momentsIn(kept->second);
        }
        ++entry->second;
    }
    return byDay;
}

}

bool isPetId(std::string_view id)
{
    if (id.starts_with(customPrefix))
        id.remove_prefix(customPrefix.size());
    return isPlainId(id);
}

bool isDeviceId(std::string_view id)
{
    return isPlainId(id);
}

std::optional<std::string> refusalOf(const PetMemory& theirs, std::int64_t theirBornMs,
    const std::vector<MemoryOp>& newOps, const PetMemory* ours, std::int64_t nowMs)
{
    if (theirs.log.size() > PetMemory::maxLog)
        return "it logs " + std::to_string(theirs.log.size()) + " operations, more than a pet keeps";
    // A clock ahead by more than its slack made these; the pet has not lived them yet. What
    // that device's clock stamped once and has taken back since, or what this computer
    // took in before, does not keep its pet out.
    const std::int64_t horizonMs = nowMs + clockSlackMs;
    const std::vector<MemoryOp>& comingOps = ours ? newOps : theirs.log;
    if (std::any_of(comingOps.begin(), comingOps.end(), [horizonMs](const MemoryOp& op) { return op.atMs > horizonMs; }))
        return "it logs operations dated after now";
    if (theirBornMs > horizonMs || (!ours && isStampedAfter(theirs, horizonMs)))
        return "its history is dated after now";
    for (const auto& [day, moments] : momentsByDay(theirs, newOps, ours)) {
        if (moments > PetMemory::mostMomentsADay)
            return "it would give one day " + std::to_string(moments) + " moments";
    }
    return std::nullopt;
}

}
