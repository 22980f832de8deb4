#include "pet/desk/habits/desk_wander.h"

#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <cmath>

namespace pemmo {

namespace {

// A pace walks at most this many sizes toward the middle and back, and needs this much room.
constexpr double paceReach = 3.2;
constexpr double paceRoom = 0.4;
// A pounce creeps this share of the way, then leaps.
constexpr double pounceCreep = 0.55;
// A hop run: 3 to 5 hops of 1.5 sizes, each up or down by up to a quarter size; a hop
// shorter than 0.3 sizes ends it.
constexpr int hopRunLeast = 3;
constexpr int hopRunSpread = 3;
constexpr double hopStride = 1.5;
constexpr double hopShortest = 0.3;
// A settle creeps to this share of the height before it drops.
constexpr double settleHeight = 0.35;

}

std::vector<RoamLeg> sequenceLegs(Seq seq, Roam& roam, double size, RandomSource& random, std::optional<DeskPoint> home)
{
    const RoamBox area = roam.moveArea();
    const double l = area.l;
    const double t = area.t;
    const double r = area.r;
    const double b = area.b;
    if (r <= l || b <= t)
        return {};
    double x = roam.x();
    double y = roam.y();
    const double s = size;
    const bool toRight = x < (l + r) / 2;
    const double dir = toRight ? 1 : -1;
    const double nearEdge = toRight ? l : r;
    const double farEdge = toRight ? r : l;

    switch (seq) {
    case Seq::pace: {
        const double X = clampTo(x + dir * std::min((r - l) / 2, paceReach * s), l, r);
        if (std::abs(X - x) < paceRoom * s)
            return {};
        return { { X, y, Route::line }, { x, y, Route::line }, { X, y, Route::line }, { x, y, Route::line } };
    }
    case Seq::pounce: {
        const DeskPoint spot = roam.pickSpot();
        return { { x + pounceCreep * (spot.x - x), y + pounceCreep * (spot.y - y), Route::creep },
            { spot.x, spot.y, Route::pounce } };
    }
    case Seq::hopAcross: {
        const int n = hopRunLeast + random.nextInt(hopRunSpread);
        std::vector<RoamLeg> legs;
        for (int i = 0; i < n; ++i) {
            const double X = clampTo(x + hopStride * s * dir, l, r);
            if (std::abs(X - x) < hopShortest * s)
                break;
            const double Y = clampTo(y + (random.nextDouble() - 0.5) * s / 2, t, b);
            legs.push_back({ X, Y, Route::hop });
            x = X;
            y = Y;
        }
        return legs;
    }
    case Seq::nap:
        if (home)
            return { { clampTo(home->x, l, r), clampTo(home->y, t, b), Route::creep } };
        return { { nearEdge, (t + b) / 2, Route::creep }, { nearEdge, b, Route::drop } };
    case Seq::peek:
        return { { nearEdge, y, Route::creep } };
    case Seq::sulk:
        return { { farEdge, b, Route::creep } };
    case Seq::settle:
        return { { x, t + settleHeight * (b - t), Route::creep }, { x, b, Route::drop } };
    }
    return {};
}

}
