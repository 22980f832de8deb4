#pragma once

#include <array>
#include <cstdint>

namespace pemmo {

// The things the pet remembers; the index is what every stored form keeps.
enum class Moment : int {
    tap,
    stroke,
    hold,
    tossed,
    thrown,
    bumped,
    shaken,
    woken,
    pokedCross,
    played,
    wishGranted,
    errand,
    returned,
    call,
    meeting,
    shooed,
    neglected,
    sulked,
    madeUp,
    grew,
    keepsake,
    fetched,
    asked,
    askIgnored,
    fetchGame,
    bubbleGame,
    hideGame,
};

inline constexpr int momentCount = 27;

// How one occurrence of a moment weighs on the pet.
struct MomentTraits {
    double hurtWeight = 0.0; // how much one occurrence hurts
    double warmWeight = 0.0; // how much one occurrence warms and mends
    bool noteRepeats = false; // every occurrence after the first is also noted
    bool counted = true; // goes through day counts, hurt and warmth; else only noted
};

// Rough handling hurts in proportion to how rough it is; play and closeness warm
// most. Moments the memory notes about itself (sulked, madeUp, grew) and keepsakes
// are not counted: they are notes whose value the diary reads.
inline constexpr std::array<MomentTraits, momentCount> momentTraitsTable { {
    { 0.0, 0.3, false, true }, // tap
    { 0.0, 1.0, false, true }, // stroke
    { 0.0, 0.5, false, true }, // hold
    { 0.1, 0.2, false, true }, // tossed: a little fun, a little rough
    { 0.6, 0.0, true, true }, // thrown
    { 0.5, 0.0, false, true }, // bumped, weighted by the impact's strength
    { 0.8, 0.0, true, true }, // shaken
    { 0.3, 0.0, false, true }, // woken
    { 0.4, 0.0, false, true }, // pokedCross
    { 0.0, 1.2, false, true }, // played
    { 0.0, 1.5, true, true }, // wishGranted
    { 0.0, 0.2, false, true }, // errand
    { 0.0, 0.8, false, true }, // returned
    { 0.0, 0.0, false, true }, // call
    { 0.0, 0.0, false, true }, // meeting
    { 0.0, 0.3, false, true }, // shooed: the pet helped the user
    { 1.0, 0.0, false, true }, // neglected
    { 0.0, 0.0, false, false }, // sulked
    { 0.0, 0.0, false, false }, // madeUp
    { 0.0, 0.0, false, false }, // grew: value = the new stage's index
    { 0.0, 0.0, false, false }, // keepsake: value = the keepsake's index
    { 0.0, 0.1, false, true }, // fetched
    { 0.0, 0.0, false, true }, // asked
    { 0.3, 0.0, false, true }, // askIgnored
    { 0.0, 1.0, false, true }, // fetchGame
    { 0.0, 0.8, false, true }, // bubbleGame
    { 0.0, 1.0, false, true }, // hideGame
} };

constexpr int indexOf(Moment moment)
{
    return static_cast<int>(moment);
}

constexpr bool isMomentIndex(std::int64_t index)
{
    return index >= 0 && index < momentCount;
}

constexpr const MomentTraits& traitsOf(int momentIndex)
{
    return momentTraitsTable[static_cast<std::size_t>(momentIndex)];
}

constexpr const MomentTraits& traitsOf(Moment moment)
{
    return traitsOf(indexOf(moment));
}

}
