#pragma once

#include "pet/core/channel.h"

#include <array>
#include <cstdint>
#include <span>

namespace pemmo {

// The props worn in one frame: up to four prop indexes with how far each is shown, in the
// order they were put on (the same prop may appear twice).
class Wardrobe {
public:
    static constexpr int capacity = 4;

    Wardrobe() = default;
    Wardrobe(const Wardrobe&) = delete;
    Wardrobe& operator=(const Wardrobe&) = delete;

    void clear() { m_count = 0; }
    // Puts a prop on; false, changing nothing, when four are already worn.
    bool add(std::int32_t prop, double amount);
    void copyFrom(const Wardrobe& other);

    // Number of props worn; entries at and after it are stale.
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] const std::array<std::int32_t, capacity>& props() const { return m_props; }
    [[nodiscard]] const std::array<double, capacity>& amounts() const { return m_amounts; }

private:
    std::array<std::int32_t, capacity> m_props {};
    std::array<double, capacity> m_amounts {};
    int m_count = 0;
};

// One face's drawable state for one frame: a value and a motif id per channel, and the
// props worn. Poses are never copied by accident: `copyFrom` is the only way.
class Pose {
public:
    // The id of a channel that shows no motif.
    static constexpr std::int32_t noMotif = -1;

    Pose() { clear(); }
    Pose(const Pose&) = delete;
    Pose& operator=(const Pose&) = delete;

    // Every value back to rest (1 for scale channels, else 0), no motifs, nothing worn.
    void clear();
    void copyFrom(const Pose& other);

    [[nodiscard]] double operator[](Channel channel) const { return m_values[indexOf(channel)]; }
    void set(Channel channel, double value) { m_values[indexOf(channel)] = value; }
    void add(Channel channel, double amount) { m_values[indexOf(channel)] += amount; }
    void atLeast(Channel channel, double value);
    void atMost(Channel channel, double value);
    // Takes `amount` off, not going below 0.
    void lower(Channel channel, double amount);
    // A positive amount raises the value to at least it (never undoing a larger one, such as
    // a lid already closed further by sleep); a negative one is added.
    void merge(Channel channel, double amount);

    [[nodiscard]] std::int32_t motif(Channel channel) const { return m_motifs[indexOf(channel)]; }
    void setMotif(Channel channel, std::int32_t id) { m_motifs[indexOf(channel)] = id; }
    // Shows a motif at an amount.
    void show(Channel channel, std::int32_t motifId, double amount);

    // A cheap fingerprint of the motifs: h = h * 31 + id over every channel, from 0,
    // wrapping at 64 bits.
    [[nodiscard]] std::uint64_t motifSum() const;
    // Copies the values into `out`, as many as fit (a full copy needs `channelCount`).
    void readInto(std::span<double> out) const;

    [[nodiscard]] const std::array<double, channelCount>& values() const { return m_values; }
    [[nodiscard]] const std::array<std::int32_t, channelCount>& motifs() const { return m_motifs; }
    [[nodiscard]] Wardrobe& wardrobe() { return m_wardrobe; }
    [[nodiscard]] const Wardrobe& wardrobe() const { return m_wardrobe; }

private:
    std::array<double, channelCount> m_values {};
    std::array<std::int32_t, channelCount> m_motifs {};
    Wardrobe m_wardrobe;
};

// The last step of a face's frame: smooths the jumps between one gesture and the next (or
// a change of mood) so that no channel snaps. A jump of more than .04 in a channel's value,
// or a change of motif while the old one still shows, fades over .22 s; a motif fade first
// shrinks the old motif to nothing, then grows the new one. Toggle and wardrobe channels
// and the wardrobe pass through.
class PoseEase {
public:
    static constexpr double jump = 0.04;
    static constexpr double fadeSeconds = 0.22;

    // Eases `pose` in place. New fades start only when `restart` is set (and never on the
    // first frame); running ones go on. `dt` is the frame's time in seconds; a negative or
    // non-finite one counts as no time.
    void apply(Pose& pose, bool restart, double dt);

private:
    std::array<double, channelCount> m_lastValues {};
    std::array<double, channelCount> m_fromValues {};
    std::array<double, channelCount> m_left {};
    std::array<std::int32_t, channelCount> m_lastMotifs {};
    std::array<std::int32_t, channelCount> m_fadeMotifs {};
    bool m_primed = false;
};

}
