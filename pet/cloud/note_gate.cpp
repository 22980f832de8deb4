/*
 * Decides whether an incoming note may be shown now, from a history of the notes it let through.
 * Each call drops entries too old to matter, counts the last hour in all and for this sender, then
 * checks the tease spacing. Only an allowed note is recorded, so refused ones use up no quota.
 */
#include "pet/cloud/note_gate.h"

#include "pet/cloud/circle.h"
#include "pet/cloud/social_records.h"

#include <array>

namespace pemmo {

namespace {

// 240 minutes, the longest tease spacing below: a shorter memory would forget a tease that still
// has to hold back the next one.
constexpr std::int64_t keepMs = 14'400'000;
constexpr std::int64_t hourMs = 3'600'000;
constexpr int maxPerHour = 6;
// Both tables are indexed by the friend's level, so their entries must stay in the same order.
constexpr std::array<int, 4> perFriendPerHour { 0, 1, 3, 6 };
constexpr std::array<std::int64_t, 4> teaseSpacingMinutes { 0, 240, 60, 10 };

}

bool NoteGate::allow(const std::string& sender, std::string_view kind, std::string_view level, std::int64_t nowMs)
{
    const auto index = static_cast<std::size_t>(circles::levelIndex(level));
    // Entries are appended as they are allowed, so the oldest is at the front and the loop can
    // stop at the first recent one.
    while (!m_shown.empty() && m_shown.front().atMs < nowMs - keepMs)
        m_shown.pop_front();
    int lastHour = 0;
    int fromSender = 0;
    std::int64_t lastTeaseMs = -1;
    for (const Shown& shown : m_shown) {
        if (shown.atMs > nowMs - hourMs) {
            ++lastHour;
            if (shown.sender == sender)
                ++fromSender;
        }
        if (shown.sender == sender && shown.isTease)
            lastTeaseMs = std::max(lastTeaseMs, shown.atMs);
    }
    if (lastHour >= maxPerHour || fromSender >= perFriendPerHour[index])
        return false;
    const bool tease = notes::isTease(kind);
    if (tease && lastTeaseMs >= 0 && nowMs - lastTeaseMs < teaseSpacingMinutes[index] * 60'000)
        return false;
    m_shown.push_back({ nowMs, sender, tease });
    return true;
}

}
