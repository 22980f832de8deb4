/*
 * Picks the mood by the first rule that applies, so the order of checks is the priority: a running
 * focus period outranks even a held brain or a call.
 */
#include "pet/face/face_mood.h"

namespace pemmo {

EyeMood faceMood(const FaceMoodInputs& in)
{
    if (isFocusRunning(in.focusUntilMs, in.nowMs))
        return EyeMood::asleep;
    if (in.dozing && !in.held && !in.inCall)
        return EyeMood::asleep;
    if (in.nowMs < in.sleepUntilMs && !in.held)
        return EyeMood::asleep;
    const EyeMood mood = in.napping ? EyeMood::asleep : in.surroundings;
    const bool sleepy = isSleepyMood(mood);
    if (in.inCall && sleepy)
        return EyeMood::alert;
    // Tested before awakeUntilMs, so sleepy surroundings stay sleepy here.
    if (in.quietDozing)
        return in.surroundings;
    if (in.held || in.nowMs < in.awakeUntilMs)
        return sleepy ? EyeMood::alert : mood;
    if (in.settling)
        return sleepy ? EyeMood::groggy : mood;
    return mood;
}

}
