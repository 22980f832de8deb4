#pragma once

#include "pet/gestures/generated/keyframe_notation.h"

namespace pemmo::keyframes {

// The keyframes of `blink` to `bashful`, in gesture order.
Book blinkToBashful();
// The keyframes of `scream` to `nuzzle`, in gesture order: the rest of the waking
// gestures, the peekaboo cover and the sleep gestures.
Book screamToNuzzle();

}
