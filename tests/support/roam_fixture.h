#pragma once

#include "pet/desk/motion/roam.h"

#include <cstdint>

namespace pemmo::test {

inline constexpr double roamFrameS = 1.0 / 60;

// A seeded roam for a pet of `size` on a 1600 x 1000 desk without screens.
inline Roam makeRoam(double size = 100, std::uint64_t seed = 7)
{
    Roam roam { Random(seed) };
    roam.room.size = size;
    roam.room.deskW = 1600;
    roam.room.deskH = 1000;
    return roam;
}

// Advances until the roam rests, at most `limit` frames; returns the frames used.
inline int runToRest(Roam& roam, int limit = 2000)
{
    int frames = 0;
    while (roam.motion() != RoamMotion::rest && frames < limit) {
        roam.advance(roamFrameS);
        ++frames;
    }
    return frames;
}

}
