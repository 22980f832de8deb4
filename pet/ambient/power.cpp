/*
 * Keeps the latest battery reading in two globals shared by the whole program and derives
 * tiredness from it.
 */
#include "pet/ambient/power.h"

#include "toolkit/numbers.h"

#include <cmath>

namespace pemmo {

namespace {

constexpr double lowLevel = .2;

double g_level = 1;
bool g_charging = false;

}

double Power::level()
{
    return g_level;
}

bool Power::isCharging()
{
    return g_charging;
}

void Power::record(double level, bool charging)
{
    if (!std::isfinite(level))
        return;
    g_level = level;
    g_charging = charging;
}

double Power::flagging()
{
    if (g_charging || g_level >= lowLevel)
        return 0;
    // Rises linearly below the limit: a level of 0.05 gives 0.15 / 0.2 = 0.75.
    return clampTo((lowLevel - g_level) / lowLevel, 0.0, 1.0);
}

void Power::reset()
{
    g_level = 1;
    g_charging = false;
}

}
