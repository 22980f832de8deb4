#pragma once

// A flung pet's bounce off a wall. The fling itself is a mode of Roam
// (roam.h); its step and walls are in fling.cpp.
namespace pemmo {

struct RoamHit {
    double nx = 0; // wall normal, pointing into the screen: 1 left wall, -1 right wall
    double ny = 0; // 1 top wall, -1 bottom wall
    double speed = 0; // speed into the wall just before the bounce, points per second

    bool operator==(const RoamHit&) const = default;
};

}
