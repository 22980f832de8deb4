#pragma once

#include <cstdint>

namespace pemmo {

class BehaviourDesk;
class DeskWatch;
class EyesModel;
class PrefsStore;
class RandomSource;
class Roam;
class Sounds;
class TemperStore;
struct KeptHabits;
struct Temper;

// What the desk pet lends the behaviours that live closest to the face (touch, wandering,
// the day's rhythm, the cursor): the desk as every behaviour sees it, and beside it the
// face, what the pet watches, its mind and its sounds. The desk pet outlives them.
struct DeskLife {
    BehaviourDesk& desk;
    EyesModel& model;
    DeskWatch& watch;
    // The source `desk.random()` draws from, for what takes a source (whole numbers, plans).
    RandomSource& random;
    // The pet's mind; none in a face without one.
    TemperStore* mind;
    // None when no preferences store could be opened.
    PrefsStore* prefs;
    // The pet's sound events, once loaded at the start.
    Sounds* sounds = nullptr;

    [[nodiscard]] std::int64_t now() const;
    // One fresh draw in [0, 1).
    [[nodiscard]] double draw() const;
    [[nodiscard]] Roam& roam() const;
    [[nodiscard]] KeptHabits& habits() const;
    // The side of the pet square, points.
    [[nodiscard]] double size() const;
    // The pet's temper once its mind has loaded; none before and without a mind.
    [[nodiscard]] const Temper* temper() const;
};

}
