#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/moment.h"
#include "pet/desk/life/desk_pace.h"
#include "pet/mind/chatter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pemmo {

class DeskKeeper;
class Roam;
struct KeptHabits;

// What the pet needs to choose a find: its temperament and the season and weather.
struct FindConditions {
    std::string temperament;
    int month = 1; // 1..12, local
    bool night = false;
    bool snowing = false;
    bool wet = false; // rain, drizzle or thunder

    bool operator==(const FindConditions&) const = default;
};

// What the desk pet's own behaviours (errands, the leash, the walk to a feed's tab) may
// read of it and ask of it. The desk pet answers; tests put a fake in its place.
class BehaviourDesk {
public:
    virtual ~BehaviourDesk() = default;

    // ---- What the desk knows ----
    [[nodiscard]] virtual std::int64_t nowMs() const = 0;
    // The clock that never jumps, ms from an arbitrary start.
    [[nodiscard]] virtual std::int64_t monotonicMs() const = 0;
    // One fresh uniform number in [0, 1) from the desk's one random source.
    virtual double random() = 0;
    [[nodiscard]] virtual Roam& roam() = 0;
    // The user holds the pet: in the hand, or still while its menu is open.
    [[nodiscard]] virtual bool held() const = 0;
    [[nodiscard]] virtual bool inCall() const = 0;
    // Do Not Disturb is on and followed.
    [[nodiscard]] virtual bool quiet() const = 0;
    [[nodiscard]] virtual bool paused() const = 0;
    [[nodiscard]] virtual bool onErrand() const = 0;
    [[nodiscard]] virtual bool leashOn() const = 0;
    // Until then a leash behaviour runs and the cursor draws the pet no nearer.
    [[nodiscard]] virtual std::int64_t leashQuietUntilMs() const = 0;
    // Nothing keeps the pet from acting on its own (held, quiet, a call, paused, left alone).
    [[nodiscard]] virtual bool mayDoOwnThing() const = 0;
    [[nodiscard]] virtual bool friendVisiting() const = 0;
    // The middle of the pet's screen, in terms of the pet's centre.
    [[nodiscard]] virtual double screenMidX() const = 0;
    [[nodiscard]] virtual FindConditions findConditions() const = 0;
    [[nodiscard]] virtual KeptHabits& habits() = 0;
    [[nodiscard]] virtual DeskKeeper& keeper() = 0;

    // ---- What the desk does ----
    virtual void trigger(EyeGesture gesture) = 0;
    virtual void say(Topic topic) = 0;
    virtual void sayLine(const std::string& text, bool interrupt = false) = 0;
    // Holds the gaze toward (x, y), each -1..1, for ms.
    virtual void holdLook(std::int64_t ms, double x, double y) = 0;
    // Spends interruption budget for a flourish; false when the pet should hold back.
    virtual bool flourishAllowed() = 0;
    // A named sound event; `loud` scales its volume.
    virtual void sound(std::string_view name, double loud = 1) = 0;
    // Whether quiet, a call or music keeps the pet's sounds down.
    [[nodiscard]] virtual bool hush() = 0;
    virtual void remember(Moment moment) = 0;
    // Stores the habits after a change of the finds, the diary or the revisit time.
    virtual void keep() = 0;
    // Runs the act after ms unless the pet is gone or held by then, then re-paces.
    virtual void later(std::int64_t ms, std::function<void()> act) = 0;
    // Runs the act after ms unless the pet is gone.
    virtual void after(std::int64_t ms, std::function<void()> act) = 0;
    // The one act run when the pet's own travel next comes to rest, in place of the next
    // wander decision.
    virtual void setAfterRest(std::function<void()> act) = 0;
    // Drops the pending act. An errand's pending step ends the errand with it, so no
    // errand is ever left without a next step.
    virtual void dropAfterRest() = 0;
    [[nodiscard]] virtual bool hasAfterRest() const = 0;
    virtual void scheduleWander() = 0;
    virtual void cancelWander() = 0;
    virtual void repace(Force force = Force::no) = 0;
    virtual void repaint() = 0;
    // The pet was moved outside a frame: the host's window and hot rectangle follow now.
    virtual void tellHostNow() = 0;
    // The next frame measures its time from now, not from before a pause.
    virtual void restartFrameClock() = 0;

    // The act at the next rest, then the next wander decision.
    void afterWalk(std::function<void()> act)
    {
        setAfterRest([this, act = std::move(act)] {
            act();
            scheduleWander();
            repace();
        });
    }
};

}
