#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

// The body's own life, frame by frame: breathing and the squash pulse of a tap, the idle
// sway of the limbs and their fidgets, the excitement twirl, the call headset and the
// noticing of a hard shake. Each works on the drive of one frame.
namespace pemmo {

class EyeDrive;
class Pose;
class Random;

// Breathing on the squash, the body and the lids, and the short squash pulse of a tap.
class Breath {
public:
    // A tap's pulse, at full strength.
    void boop() { m_boop = 1; }
    [[nodiscard]] double boopAmount() const { return m_boop; }
    // Breathes into the drive, fades the pulse and keeps the lids in 0..1.
    void step(double dt, EyeDrive& drive);
    // Moves a pose it breathed into on by `laterS` seconds of its breath (the pulse left as it is).
    void ahead(double laterS, Pose& pose) const;

private:
    double m_clockS = 0;
    double m_boop = 0;
};

// Which limb a fidget moves.
enum class FidgetKind : std::uint8_t { armLeft, armRight, bothArms, tail, ear };

// The idle sway of arms, tail and ears, and now and then one limb's short fidget.
class Fidget {
public:
    static constexpr double fidgetS = 1.1;

    // One frame. excitement 0..1; idle: no gesture plays. Rolls from `random` when a
    // fidget is due.
    void step(double dt, double excitement, bool asleep, bool idle, Random& random, Pose& pose);
    // The fidget under way, none between fidgets.
    [[nodiscard]] std::optional<FidgetKind> running() const;
    // Seconds until the next fidget is rolled for; the one under way and the sway move on
    // by themselves meanwhile.
    [[nodiscard]] double dueInS() const { return std::max({ 0.0, m_leftS, m_waitS }); }
    // Moves a pose it swayed on by `laterS` seconds of its sway, as of the last step (a
    // fidget under way left as it is).
    void ahead(double laterS, Pose& pose) const;

private:
    void play(double asleepDamp, Pose& pose) const;
    // Adds the sway at `clockS` of its clock, `sign` times, to `pose`.
    void sway(double clockS, double sign, Pose& pose) const;

    double m_clockS = 0;
    // The last step's excitement and the sway's strength for it.
    double m_excitement = 0;
    double m_strength = 0;
    double m_waitS = 2.5;
    double m_leftS = 0;
    FidgetKind m_kind = FidgetKind::armLeft;
    double m_size = 0;
    double m_side = 1; // +1 or -1: the side of an ear or tail fidget
};

// Eases the drive's excitement toward its target and turns the twirl an excited pet makes.
class Twirl {
public:
    void step(double target, double dt, EyeDrive& drive);
    [[nodiscard]] double progress() const { return m_progress; }

private:
    double m_progress = 0;
};

// The headset a pet wears during a call, easing on and off.
class Headset {
public:
    void step(bool inCall, double dt, EyeDrive& drive);
    [[nodiscard]] double amount() const { return m_amount; }

private:
    double m_amount = 0;
};

// Shaking gathers energy that fades; a hard shake is noticed, then not again for a while.
// Nothing in the program shakes the pet yet; a motion source adds its energy here.
class Shake {
public:
    static constexpr double noticedAt = 85;
    static constexpr double cooldownS = 3;

    void add(double energy);
    // One frame; true when a hard shake is noticed now.
    bool step(double dt);
    [[nodiscard]] double energy() const { return m_energy; }
    [[nodiscard]] double cooldownLeftS() const { return m_cooldownS; }

private:
    double m_energy = 0;
    double m_cooldownS = 0;
};

// The parts of the body's life the face model keeps.
struct BodyLife {
    Breath breath;
    Fidget fidget;
    Twirl twirl;
    Headset headset;
    Shake shake;
};

}
