/*
 * Runs the pet's records through their take-back steps and drops milestones beyond its age,
 * reporting whether anything changed.
 */
#include "pet/desk/life/desk_keeper.h"

#include "pet/core/clock_slack.h"

#include <algorithm>

namespace pemmo {

bool KeptHabits::takeBackFuture(std::int64_t nowMs, std::int64_t ageDays)
{
    bool changed = finds.takeBackFuture(nowMs);
    // Called left of `||`, so it runs even after an earlier change.
    changed = diary.takeBackFuture(nowMs, ageDays) || changed;
    changed = workday.takeBackFuture(nowMs) || changed;
    changed = takeBack(revisitAt, nowMs) || changed;
    const std::size_t marked = milestones.size();
    std::erase_if(milestones, [ageDays](std::int64_t days) { return days > ageDays; });
    return milestones.size() != marked || changed;
}

}
