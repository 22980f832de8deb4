/*
 * Turns the pet's needs, days, finds and outfits into the room's lines and choices, keeping no
 * state of its own.
 */
#include "pet/panels/room_items.h"

#include "pet/ui/labels.h"

#include "pet/mind/finds.h"

#include <QString>

namespace pemmo::room {

namespace {

std::string lowered(std::string_view text)
{
    // Going through QString lowers letters beyond ASCII too.
    return qtext(text).toLower().toStdString();
}

}

std::string helloLine(const RoomNeeds::Levels& levels)
{
    // The order sets the priority: a pet both hungry and unbrushed mentions only food. A level of
    // exactly 0.3 does not count as low.
    if (levels.full < lowNeed)
        return "A little peckish…";
    if (levels.clean < lowNeed)
        return "Could do with a brush.";
    if (levels.played < lowNeed)
        return "Play with me?";
    return "Hello!";
}

std::string daysLine(int days)
{
    return days > 1 ? std::to_string(days) + " days together" : "New here";
}

std::string treatsLine(int treatsLeft)
{
    if (treatsLeft <= 0)
        return "No treats left today. More tomorrow.";
    return std::to_string(treatsLeft) + " of " + std::to_string(RoomNeeds::treatsPerDay) + " treats left today";
}

std::string tileLabel(const OutfitTile& tile)
{
    return tile.outfit ? std::string(outfitLabel(*tile.outfit)) : "Nothing";
}

bool isEarned(const OutfitTile& tile, int days, bool dugOut)
{
    // The empty tile passes first, so the optional is read only when it holds an outfit.
    return !tile.outfit || outfitEarned(*tile.outfit, days, dugOut);
}

const OutfitTile& wornTile(std::string_view outfitName)
{
    const std::optional<Outfit> worn = outfitNamed(outfitName);
    // Empty optionals compare equal, so an unknown name matches the "Nothing" tile here. The
    // fallback below serves an outfit without a tile, and needs "Nothing" to stay last.
    for (const OutfitTile& tile : outfitTiles)
        if (tile.outfit == worn)
            return tile;
    return outfitTiles.back();
}

std::vector<std::string> foodsOf(const Finds& finds)
{
    std::vector<std::string> foods;
    for (const FindSpec& spec : findTable) {
        if (spec.kind != FindKind::food)
            continue;
        // The first match ends the search, so repeated tallies add a food once.
        for (const FindTally& tally : finds.tally())
            if (tally.id == spec.id) {
                foods.emplace_back(spec.id);
                break;
            }
    }
    return foods;
}

std::string hadTodayLine(std::string_view findId)
{
    return "Had my " + lowered(findLabel(findId)) + " today!";
}

std::string ownFindLine(std::string_view findId)
{
    return "My own " + lowered(findLabel(findId)) + "! I found that!";
}

}
