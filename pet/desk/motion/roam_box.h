#pragma once

namespace pemmo {

// A region of allowed top-left positions of the pet's square, in desk points.
struct RoamBox {
    double l = 0;
    double t = 0;
    double r = 0;
    double b = 0;

    bool operator==(const RoamBox&) const = default;
};

}
