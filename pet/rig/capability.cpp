#include "pet/rig/capability.h"

#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"

#include <array>
#include <optional>

namespace pemmo::capability {

namespace {

constexpr std::array bodyChannelList {
    Channel::bodyOffsetX,
    Channel::bodyOffsetY,
    Channel::featureOffsetX,
    Channel::featureOffsetY,
    Channel::headTilt,
    Channel::faceScale,
    Channel::bodyStretch,
    Channel::bodyStretchAxis,
};

}

ChannelSet bodyChannels()
{
    // Asked by every look of the pet: the set is made once, as the program is built.
    static_assert(channelCount <= 64, "the channels fit in one word");
    constexpr unsigned long long bits = [] {
        unsigned long long word = 0;
        for (const Channel channel : bodyChannelList)
            word |= 1ULL << indexOf(channel);
        return word;
    }();
    return ChannelSet(bits);
}

ChannelSet rigChannels(const Rig& rig)
{
    return rig.channels() | bodyChannels();
}

const ChannelSet& styleChannels(EyeStyle style)
{
    // One slot per style, filled on first request and never changed after; asked on the
    // UI thread alone, so it takes no lock.
    static std::array<std::optional<ChannelSet>, eyeStyleCount> known;
    const auto index = static_cast<std::size_t>(style) < known.size() ? static_cast<std::size_t>(style) : 0;
    std::optional<ChannelSet>& slot = known[index];
    if (!slot)
        slot = rigChannels(procedural::rigFor(styleSpec(style)));
    return *slot;
}

}
