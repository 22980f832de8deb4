#pragma once

#include "pet/rig/part.h"

#include <cstdint>

namespace pemmo {

class Rig;
enum class EyeStyle : std::uint8_t;

namespace capability {

// The channels the painter applies to every rig itself: body offsets, feature offsets,
// head tilt, face scale and squash-and-stretch.
[[nodiscard]] ChannelSet bodyChannels();

// Every channel a rig can show: what its renderers read and the body channels.
[[nodiscard]] ChannelSet rigChannels(const Rig& rig);

// The channels a style can show, from the rig that draws it. Worked out on the first
// request for the style; later requests return the same set.
[[nodiscard]] const ChannelSet& styleChannels(EyeStyle style);

}

}
