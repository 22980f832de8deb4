/*
 * Checks the outfits a pet can wear through three tables: finding one and its face prop by stored
 * name, its label and hint, and whether it has been earned. The lookups answer with an empty
 * optional for a name they do not know, so a stale or mistyped setting simply leaves the pet
 * without an outfit.
 */
#include "pet/settings/outfit.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(OutfitTest, NamesFindOutfitsAndTheirProps)
{
    struct Case {
        std::string_view name;
        std::optional<Outfit> outfit;
        std::optional<FaceProp> prop;
    };
    // Names must match exactly, including case, so "Bow" finds nothing; both lookups agree on
    // which names exist.
    const Case cases[] = {
        { "bow", Outfit::bow, FaceProp::bow },
        { "partyHat", Outfit::partyHat, FaceProp::partyHat },
        { "shades", Outfit::shades, FaceProp::shades },
        { "headset", Outfit::headset, FaceProp::headset },
        { "crown", Outfit::crown, FaceProp::crown },
        { "santaHat", Outfit::santaHat, FaceProp::santaHat },
        { "", std::nullopt, std::nullopt },
        { "Bow", std::nullopt, std::nullopt },
        { "pumpkin", std::nullopt, std::nullopt },
        { "Outfit.bow", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outfitNamed(c.name), c.outfit) << c.name;
        EXPECT_EQ(outfitProp(c.name), c.prop) << c.name;
    }
}

TEST(OutfitTest, LabelsAndLocks)
{
    struct Case {
        Outfit outfit;
        std::string_view label;
        bool locks;
    };
    const Case cases[] = {
        { Outfit::bow, "Bow", false },
        { Outfit::partyHat, "Party hat", false },
        { Outfit::shades, "Shades", true },
        { Outfit::headset, "Headset", true },
        { Outfit::crown, "Crown", true },
        { Outfit::santaHat, "Santa hat", true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outfitLabel(c.outfit), c.label);
        // A hint is there exactly for the outfits that have to be earned.
        EXPECT_EQ(outfitHint(c.outfit).has_value(), c.locks) << c.label;
        // An outfit without a hint is never locked.
        if (!c.locks) {
            EXPECT_TRUE(outfitEarned(c.outfit, 0, false)) << c.label;
        }
    }
}

TEST(OutfitTest, EarnedByDaysOrDigging)
{
    struct Case {
        Outfit outfit;
        int days;
        bool dugOut;
        bool earned;
    };
    // Day limits are inclusive: shades need 7, the headset 14 and the Santa hat 30, each tried one
    // day short as well. The two conditions never replace each other: digging does not help shades
    // at 6 days, and 1000 days do not earn the crown, which takes digging alone. Outfits without a
    // lock stay earned even for a negative day count.
    const Case cases[] = {
        { Outfit::bow, 0, false, true },
        { Outfit::partyHat, -3, false, true },
        { Outfit::shades, 6, true, false },
        { Outfit::shades, 7, false, true },
        { Outfit::headset, 13, false, false },
        { Outfit::headset, 14, false, true },
        { Outfit::santaHat, 29, true, false },
        { Outfit::santaHat, 30, false, true },
        { Outfit::crown, 1000, false, false },
        { Outfit::crown, 0, true, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(outfitEarned(c.outfit, c.days, c.dugOut), c.earned)
            << outfitLabel(c.outfit) << " " << c.days << " " << c.dugOut;
}

}
}
