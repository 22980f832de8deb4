/*
 * Makes each interruption less likely the more was spent recently, by comparing a caller's random
 * roll with a chance that shrinks as the decaying budget grows.
 */
#include "pet/ambient/interrupts.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

double Interrupts::budgetAt(std::int64_t nowMs) const
{
    if (lastMs == 0)
        return 0;
    // A clock that went back leaves the budget as it was instead of growing it.
    const double elapsedMs = std::max<double>(0, static_cast<double>(nowMs) - static_cast<double>(lastMs));
    // A budget of 2 is down to about 0.74 after ten minutes.
    return budget * std::exp(-elapsedMs / decayMs);
}

bool Interrupts::may(std::int64_t nowMs, double weight, double roll, double calm) const
{
    // With budget 1, weight 2 and calm 0.1 the chance is 0.9 / 3 = 0.3.
    return roll < (1 - calm) / (budgetAt(nowMs) * weight + 1);
}

void Interrupts::spend(std::int64_t nowMs, double amount)
{
    // Decayed up to now first, because moving lastMs restarts the decay.
    budget = budgetAt(nowMs) + finiteOr(amount, 0);
    lastMs = nowMs;
}

bool Interrupts::take(std::int64_t nowMs, double weight, double roll, double calm)
{
    if (!may(nowMs, weight, roll, calm))
        return false;
    spend(nowMs, weight);
    return true;
}

double Interrupts::calmFor(double ageDays, double wariness)
{
    const double days = finiteOr(ageDays, 0);
    const double base = days < 3 ? .03 : days < 30 ? .08 : days < 180 ? .12 : .2;
    // At 10 days and wariness 0.5 this is .08 + .05 + .15 = .28.
    return clampTo(base + .05 + finiteOr(wariness, 0) * .3, 0.0, .6);
}

}
