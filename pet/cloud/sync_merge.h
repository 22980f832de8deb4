#pragma once

#include <map>
#include <string>

namespace pemmo {

// A pet's desk habits as stored texts, by habit name: "finds", "tally", "friends",
// "diary", "milestones".
using HabitMap = std::map<std::string, std::string>;

// How two devices' copies of one pet's habits become one, entry by entry.
namespace sync_merge {

// Finds: the union of both recent lists by (find, time), the latest 40; tally: the larger
// count and the earlier first time. Friends: the larger visit count, the last visit and
// favourite beat of the later visit (this device's on a tie). Diary: the union by
// (entry, time), the latest 150. Milestones: the union of the days, ascending.
[[nodiscard]] HabitMap mergeHabits(const HabitMap& local, const HabitMap& other);

}

}
