#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/routine.h"
#include "pet/mind/bubbles.h"
#include "toolkit/random.h"

#include <optional>

namespace pemmo {

class EyeDrive;

// The bubbles of a sleeping pet: the snot bubble at its nose and the thought cloud of a
// dream, with the rolls of their own generator.
class SleepBubbles {
public:
    explicit SleepBubbles(Random random);

    // One frame of the snot bubble of a pet that is asleep or not and maybe dreaming; wears
    // the bubble on the drive. True when it burst on its own (the pet snorts).
    bool stepSnot(double dt, bool asleep, std::optional<DreamKind> dreaming, EyeDrive& drive);
    // One frame of the thought cloud; a new dream routine may bring one.
    void stepDream(double dt, std::optional<DreamKind> dreaming, const std::optional<Routine>& routine);
    // Seconds until the bubbles next change of their own accord: a snot bubble comes,
    // begins to swell, bursts or is gone; a cloud begins to fade in or is gone. Their steady
    // motions between are not told (see EyesModel::dueInS).
    [[nodiscard]] double dueInS(bool asleep, std::optional<DreamKind> dreaming) const;
    // The user pops the snot bubble: the face the pet wakes with, none when no whole
    // bubble is there. bond 0..1.
    std::optional<EyeGesture> popSnot(double bond);
    // The same for the thought cloud, once it can be tapped.
    std::optional<EyeGesture> popDream(double bond);

    [[nodiscard]] const std::optional<SnotBubble>& snot() const { return m_snot; }
    [[nodiscard]] const std::optional<DreamBubble>& dream() const { return m_dream; }

private:
    Random m_random;
    // What is left of the chance of a snot bubble, in mean waits between bubbles: one comes
    // when it runs out, so it comes at a time known in advance, however long the frames.
    double m_snotChanceLeft = 0;
    std::optional<SnotBubble> m_snot;
    std::optional<DreamBubble> m_dream;
    // The dream routine for which a cloud was last considered.
    std::optional<Routine> m_lastDreamRoutine;
};

}
