#pragma once

#include "pet/rig/part.h"
#include "pet/style/keyed_eye_shapes.h"

namespace pemmo {

class Pose;

// The morphed contours of one eye for the pose: blink keys by the side's close amount,
// plus the motif key of the eye motif by its amount.
void evaluateKeyedEye(const KeyedEyeSpec& spec, const Pose& pose, bool left, KeyShape& out);

// The channels an eye of the side reads.
[[nodiscard]] ChannelSet keyedEyeChannels(const KeyedEyeSpec& spec, bool left);

}
