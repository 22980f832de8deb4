#pragma once

#include "pet/host_link/host_messages.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Finds;
class Friends;

// The read-only parts of the pet's menu: what it found, the friends who came round,
// the week's league and how long ago something was. Every row is a label alone, which
// the host shows as an information line.
namespace menu_reports {

// The emoji of a style's family (the id without its trailing digits); "👯" for a family
// without one.
[[nodiscard]] std::string_view familyGlyph(std::string_view styleId);

// A style's label from its id: the open custom shape's name (or "Yours") for the custom
// style, the catalogue's label for any other, the id itself for an unknown id.
[[nodiscard]] std::string styleLabelOf(std::string_view styleId, std::string_view customShapeName);

// "Treasures": the count of kinds found, each kind by how often, the milestones
// celebrated and the friends who visited.
[[nodiscard]] std::vector<MenuItem> treasureItems(const Finds& finds, const std::vector<std::int64_t>& milestones,
    const Friends& friends, std::string_view customShapeName);

// The week's league as the menu needs it.
struct LeagueStanding {
    std::string me;
    // uid to points.
    std::map<std::string, std::int64_t> points;
    // The user's friends, uid and name, and the nicknames given to some of them.
    std::vector<std::pair<std::string, std::string>> friends;
    std::map<std::string, std::string> nicknames;
};
// "This Week": at most ten rows of the user and friends, best first, then the rules line.
[[nodiscard]] std::vector<MenuItem> leagueRows(const LeagueStanding& league);

// "just now", "5 min ago", "3 h ago" or "2 day(s) ago".
[[nodiscard]] std::string ago(std::int64_t thenMs, std::int64_t nowMs);

}

}
