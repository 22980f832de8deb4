#pragma once

namespace pemmo {

// The last battery reading, and how tired a low battery makes the pet.
class Power {
public:
    // Full and not charging until the first reading.
    static double level();
    static bool isCharging();
    // level 0..1; a level that is not a finite number leaves the reading as it was.
    static void record(double level, bool charging);

    // 0 .. 1: 0 while charging or at 20 % and above, 1 at an empty battery.
    static double flagging();

    static void reset();
};

}
