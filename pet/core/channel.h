#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>

// The 45 slots of a pose. A channel's position in this list is its index into every
// pose's value row and motif row, so the order is fixed.
namespace pemmo {

enum class Channel {
    eyeCloseLeft,
    eyeCloseRight,
    eyeTilt,
    eyeHood,
    eyeWidthLeft,
    eyeWidthRight,
    eyeHeightLeft,
    eyeHeightRight,
    eyeSquash,
    eyeCaretLeft,
    eyeCaretRight,
    eyeMotif,
    irisMotif,
    pupilScale,
    irisScale,
    gazeX,
    gazeY,
    gazeWeight,
    gazeCross,
    browAmount,
    browAngle,
    mouthShape,
    headTilt,
    faceScale,
    featureOffsetX,
    featureOffsetY,
    bodyOffsetX,
    bodyOffsetY,
    bodyStretch,
    bodyStretchAxis,
    blush,
    whiskerLift,
    armLeft,
    armRight,
    shoulder,
    tail,
    legLeft,
    legRight,
    earLeft,
    earRight,
    flash,
    emote,
    emoteSeed,
    wish,
    props,
};

inline constexpr std::size_t channelCount = 45;

// A set of pose channels, indexed like the pose.
using ChannelSet = std::bitset<channelCount>;

// How a channel's value behaves at rest and while easing:
// scale rests at 1 (a factor), every other kind at 0; motif channels also hold a motif id
// and cross-fade when it changes; toggle and wardrobe channels are never eased or blended;
// level and offset channels are eased and blended (the repaint gate weighs them apart).
enum class ChannelKind { level, offset, scale, motif, toggle, wardrobe };

// Which eye, arm, leg or ear a per-side reading means.
enum class Side { left, right };

namespace channels {

using enum ChannelKind;

// The kind of every channel, by index. Sizes, motifs and the wardrobe are fixed by their
// use; of the rest, signed displacements and angles (gaze, tilts, offsets, stretch) are
// offsets, switches (the cross-eyed flag, the per-gesture random seed) are toggles, and
// amounts of 0..1 are levels.
inline constexpr auto kinds = std::to_array<ChannelKind>({
    level, level, // eyeCloseLeft, eyeCloseRight
    offset, // eyeTilt
    level, // eyeHood
    scale, scale, scale, scale, scale, // eyeWidthLeft .. eyeHeightRight, eyeSquash
    level, level, // eyeCaretLeft, eyeCaretRight
    motif, motif, // eyeMotif, irisMotif
    scale, scale, // pupilScale, irisScale
    offset, offset, offset, // gazeX, gazeY, gazeWeight
    toggle, // gazeCross
    level, // browAmount
    offset, // browAngle
    motif, // mouthShape
    offset, // headTilt
    scale, // faceScale
    offset, offset, offset, offset, // featureOffsetX, featureOffsetY, bodyOffsetX, bodyOffsetY
    offset, offset, // bodyStretch, bodyStretchAxis
    level, level, // blush, whiskerLift
    level, level, level, level, level, level, level, level, // arms, shoulder, tail, legs, ears
    level, // flash
    motif, // emote
    toggle, // emoteSeed
    motif, // wish
    wardrobe, // props
});
static_assert(kinds.size() == channelCount, "one kind per channel");

}

constexpr std::size_t indexOf(Channel channel)
{
    return static_cast<std::size_t>(channel);
}

constexpr ChannelKind kindOf(Channel channel)
{
    return channels::kinds[indexOf(channel)];
}

// The channel at an index read from outside; nothing for an index past the list.
[[nodiscard]] constexpr std::optional<Channel> channelAt(long long index)
{
    if (index < 0 || index >= static_cast<long long>(channelCount))
        return std::nullopt;
    return static_cast<Channel>(index);
}

// Every channel in index order, for loops over a pose.
inline constexpr auto allChannels = [] {
    std::array<Channel, channelCount> all {};
    for (std::size_t i = 0; i < channelCount; ++i)
        all[i] = static_cast<Channel>(i);
    return all;
}();

static_assert(indexOf(Channel::props) + 1 == channelCount, "the count matches the enumeration");

}
