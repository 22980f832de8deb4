#pragma once

#include "pet/desk/desk_pace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace pemmo {

class Clock;
class DeskWatch;
class EyesModel;
class OneShotTimers;
class PetStage;
class PrefsStore;
class RandomSource;
class Roam;
class Sounds;
class TemperStore;
struct KeptHabits;
struct Temper;

// What the desk pet does for its behaviours (touch, wandering, the day's rhythm, the
// cursor): its delays, sounds, pacing and keeping, and the state of the parts that
// belong to the desk pet itself or to behaviours above the asking one.
class DeskActs {
public:
    virtual ~DeskActs() = default;

    // Runs `act` after `ms`, then re-paces; dropped when the pet is gone or held by then.
    virtual void later(std::int64_t ms, std::function<void()> act) = 0;
    // A named sound event; `loud` scales it.
    virtual void sound(std::string_view name, double loud = 1) = 0;
    // Re-evaluates the pace after anything that may start or stop motion.
    virtual void repace(Force force = Force::no) = 0;
    // Writes the habits.
    virtual void keep() = 0;
    // Whether quiet, a call or music keeps sounds down.
    [[nodiscard]] virtual bool hush() = 0;
    // The user holds the pet.
    [[nodiscard]] virtual bool isHeld() const = 0;
    // Whether the pet may start something on its own now: not held, not quiet, in a call
    // or paused, and not wanting to be left alone.
    [[nodiscard]] virtual bool mayDoOwnThing() const = 0;
    [[nodiscard]] virtual bool isOnErrand() const = 0;
    // A friend's pet is visiting.
    [[nodiscard]] virtual bool isMeeting() const = 0;
    [[nodiscard]] virtual bool isLeashOn() const = 0;
    // Ends an errand under way and brings the pet back on stage; nothing without one.
    virtual void cancelErrand() = 0;
};

// The parts of the desk pet that its behaviours share, borrowed from the desk pet, which
// outlives them.
struct DeskLife {
    const Clock& clock;
    // Every chance of the desk's behaviour draws from it, in the order the acts give.
    RandomSource& random;
    OneShotTimers& timers;
    // None when no preferences store could be opened.
    PrefsStore* prefs;
    Roam& roam;
    const PetStage& stage;
    EyesModel& model;
    // The pet's mind; none in a face without one.
    TemperStore* mind;
    KeptHabits& habits;
    DeskWatch& watch;
    DeskActs& acts;
    // Expires with the desk pet; timers that outlive it check it.
    std::weak_ptr<bool> alive;
    // The pet's sound events, once loaded at the start.
    Sounds* sounds = nullptr;

    [[nodiscard]] std::int64_t now() const;
    // One fresh draw in [0, 1).
    [[nodiscard]] double draw();
    // The side of the pet square, points.
    [[nodiscard]] double size() const;
    // The pet's temper once its mind has loaded; none before and without a mind.
    [[nodiscard]] const Temper* temper() const;
    // Spends interruption budget on a flourish (one draw); false when the budget says no.
    [[nodiscard]] bool flourishAllowed();
    // Runs `work` after `ms` if the desk pet still lives, held or not.
    void after(std::int64_t ms, std::function<void()> work);
};

}
