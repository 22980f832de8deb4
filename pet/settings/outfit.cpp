/*
 * Answers questions about an outfit from one constant table, while the rules for earning it sit in
 * a separate switch. The name lookups turn a stored name into an outfit first and then use the
 * same table.
 */
#include "pet/settings/outfit.h"

namespace pemmo {

namespace {

struct OutfitRow {
    FaceProp prop;
    std::string_view label;
    std::string_view hint; // empty: never locked
};

// Rows must stand in the order of the Outfit enumerators, because rowOf uses the value as index:
// crown is 4 and takes the fifth row.
constexpr std::array<OutfitRow, outfitCount> rows { {
    { FaceProp::bow, "Bow", {} },
    { FaceProp::partyHat, "Party hat", {} },
    { FaceProp::shades, "Shades", "A week together" },
    { FaceProp::headset, "Headset", "Two weeks together" },
    { FaceProp::crown, "Crown", "Dig out a friend's patch" },
    { FaceProp::santaHat, "Santa hat", "A month together" },
} };

const OutfitRow& rowOf(Outfit outfit)
{
    const auto index = static_cast<std::size_t>(outfit);
    // A value past the table gets the bow row instead of reading out of bounds.
    return rows[index < rows.size() ? index : 0];
}

}

FaceProp outfitFaceProp(Outfit outfit)
{
    return rowOf(outfit).prop;
}

std::string_view outfitLabel(Outfit outfit)
{
    return rowOf(outfit).label;
}

std::optional<std::string_view> outfitHint(Outfit outfit)
{
    const std::string_view hint = rowOf(outfit).hint;
    if (hint.empty())
        return std::nullopt;
    return hint;
}

bool outfitEarned(Outfit outfit, int days, bool dugOut)
{
    // Day limits are inclusive: day 7 earns the shades, day 13 not yet the headset. The crown
    // ignores the days.
    switch (outfit) {
    case Outfit::bow:
    case Outfit::partyHat:
        return true;
    case Outfit::shades:
        return days >= 7;
    case Outfit::headset:
        return days >= 14;
    case Outfit::santaHat:
        return days >= 30;
    case Outfit::crown:
        return dugOut;
    }
    return false;
}

std::optional<Outfit> outfitNamed(std::string_view name)
{
    return enumNamed<Outfit>(name);
}

std::optional<FaceProp> outfitProp(std::string_view name)
{
    const std::optional<Outfit> outfit = outfitNamed(name);
    if (!outfit)
        return std::nullopt;
    return outfitFaceProp(*outfit);
}

}
