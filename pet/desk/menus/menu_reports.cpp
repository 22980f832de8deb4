/*
 * Builds label-only menu rows and short texts from data handed in, keeping no state between calls.
 * The treasure list sorts copies of the finds and milestones and passes each visiting style
 * through the glyph and label lookups. The league rows rank a copy of the points, leave out
 * strangers and number whoever remains. Elapsed time is worded by a separate helper.
 */
#include "pet/desk/menus/menu_reports.h"

#include "pet/desk/motion/moves.h"
#include "pet/mind/finds.h"
#include "pet/mind/friend_visits.h"
#include "pet/mind/growth.h"
#include "pet/style/eye_style.h"
#include "pet/style/style_name.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pemmo::menu_reports {

namespace {

constexpr std::string_view unknownFamilyGlyph = "👯";

// Searched from the front by exact name, so a key has to be the family as Moves::family returns
// it; a key written any other way would fall through to the default glyph.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> familyGlyphs { {
    { "boo", "👻" }, { "mallow", "🍬" }, { "lantern", "🏮" },
    { "valentine", "💗" }, { "peanut", "🥜" }, { "orchid", "🌸" },
    { "dino", "🦖" }, { "leaf", "🍃" }, { "tangerine", "🍊" },
    { "chick", "🐤" }, { "aubergine", "🍆" }, { "slimeling", "🟢" },
    { "onigiri", "🍙" }, { "cactus", "🌵" }, { "sprout", "🌱" },
    { "marmalade", "🐱" }, { "saucer", "🛸" }, { "cocoa", "🍫" },
    { "droplet", "💧" }, { "frogling", "🐸" }, { "spectre", "👻" },
    { "twinkle", "⭐" }, { "cat_eye", "🐱" }, { "pip", "🍉" },
    { "puff", "☁️" }, { "galaxy", "🌌" }, { "slink", "🐈" },
    { "toast", "🍞" }, { "bumble", "🐝" }, { "speck", "🔵" },
    { "gem", "💎" }, { "crescent", "🌙" }, { "nutmeg", "🌰" },
    { "pine", "🎄" },
} };

constexpr std::int64_t findTableSize = static_cast<std::int64_t>(findTable.size());
constexpr std::size_t leaguePlaces = 10;
constexpr std::array<std::string_view, 3> medals { "🥇", "🥈", "🥉" };
constexpr const char* leagueRules = "Notes, games won, treasure dug up. Starts again Monday.";

MenuItem line(std::string label)
{
    return MenuItem { .label = std::move(label) };
}

MenuItem separator()
{
    return line(MenuItem::separatorLabel);
}

}

std::string_view familyGlyph(std::string_view styleId)
{
    const std::string family = Moves::family(styleId);
    // The returned view refers to a string literal, not to the local family string, so it stays
    // valid after the call.
    for (const auto& [name, glyph] : familyGlyphs) {
        if (name == family)
            return glyph;
    }
    return unknownFamilyGlyph;
}

std::string styleLabelOf(std::string_view styleId, std::string_view customShapeName)
{
    for (const EyeStyle style : styleOrder()) {
        // The parameter hides the function of the same name, hence the qualified call.
        if (pemmo::styleId(style) == styleId)
            return stylename::displayLabel(style, customShapeName);
    }
    return std::string(styleId);
}

std::vector<MenuItem> treasureItems(const Finds& finds, const std::vector<std::int64_t>& milestones,
    const Friends& friends, std::string_view customShapeName)
{
    std::vector<MenuItem> items;
    std::vector<FindTally> tally = finds.tally();
    items.push_back(line("Found " + std::to_string(tally.size()) + " of " + std::to_string(findTableSize)));
    // A stable sort keeps kinds found equally often in the order the tally gave them.
    std::stable_sort(tally.begin(), tally.end(), [](const FindTally& a, const FindTally& b) { return a.count > b.count; });
    for (const FindTally& kind : tally) {
        std::string row = std::string(findById(kind.id).emoji) + "  " + findLabel(kind.id);
        if (kind.count > 1)
            row += "  ×" + std::to_string(kind.count);
        items.push_back(line(std::move(row)));
    }

    if (!milestones.empty()) {
        // Sorted as a copy because the caller's list is const; the days then read from earliest to
        // latest.
        std::vector<std::int64_t> days = milestones;
        std::sort(days.begin(), days.end());
        items.push_back(separator());
        items.push_back(line("Together"));
        for (const std::int64_t day : days)
            items.push_back(line("🎖️  " + growth::milestoneLabel(day)));
    }

    items.push_back(separator());
    items.push_back(line(friends.records().empty() ? "No friends round yet" : "Friends"));
    for (const auto& [id, record] : friends.records()) {
        const std::string visits = record.visits == 1 ? "once" : std::to_string(record.visits) + " visits";
        items.push_back(line(std::string(familyGlyph(id)) + "  " + styleLabelOf(id, customShapeName) + "  ·  " + visits));
    }
    return items;
}

std::vector<MenuItem> leagueRows(const LeagueStanding& league)
{
    // Returns a pointer into the caller's standing, or null for a uid that is not a friend, which
    // is how strangers are told apart below.
    auto friendName = [&](const std::string& uid) -> const std::string* {
        for (const auto& [friendUid, name] : league.friends) {
            if (friendUid == uid)
                return &name;
        }
        return nullptr;
    };
    std::vector<std::pair<std::string, std::int64_t>> ranked(league.points.begin(), league.points.end());
    // Points highest first; equal points by uid, as the map already has them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    std::vector<MenuItem> rows;
    for (const auto& [uid, points] : ranked) {
        // Counts rows written, not entries looked at, so skipped strangers use up none of the ten
        // places.
        if (rows.size() == leaguePlaces)
            break;
        const std::string* name = friendName(uid);
        if (uid != league.me && !name)
            continue;
        // The place comes from the rows so far, which is why the separator and rules are added
        // only after the loop. With a stranger ranked second, the third entry gets place 1 and the
        // silver medal.
        const std::size_t place = rows.size();
        // A medal needs points as well as a place: a leader with 0 points is shown as "1.".
        const std::string prefix
            = place < medals.size() && points > 0 ? std::string(medals[place]) : std::to_string(place + 1) + ".";
        std::string who = "You";
        if (uid != league.me) {
            const auto nickname = league.nicknames.find(uid);
            who = nickname != league.nicknames.end() ? nickname->second : *name;
        }
        rows.push_back(line(prefix + "  " + who + " · " + std::to_string(points)));
    }
    rows.push_back(separator());
    rows.push_back(line(leagueRules));
    return rows;
}

std::string ago(std::int64_t thenMs, std::int64_t nowMs)
{
    constexpr std::int64_t minuteMs = 60'000;
    // Division drops the remainder, so 119,999 ms is 1 minute. A time in the future gives zero or
    // less and reads "just now".
    const std::int64_t minutes = (nowMs - thenMs) / minuteMs;
    if (minutes < 1)
        return "just now";
    if (minutes < 60)
        return std::to_string(minutes) + " min ago";
    // Tested before the hours are worded: 1,439 minutes give "23 h ago", 1,440 give "1 day(s)
    // ago".
    if (minutes >= 24 * 60)
        return std::to_string(minutes / (24 * 60)) + " day(s) ago";
    return std::to_string(minutes / 60) + " h ago";
}

}
