#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pemmo {

// Every look the pet can take. The declaration order is fixed: lists and menus follow it.
enum class EyeStyle : std::uint8_t {
    googly,
    minimal,
    cartoon,
    realistic,
    animeShoujo,
    animeChibi,
    animeShonen,
    inked,
    animeMecha,
    pixel,
    retroCrt,
    neonOutline,
    cyberpunk,
    steampunk,
    galaxy,
    catEye,
    pencil,
    painting,
    starryNight,
    starStruck,
    sweetheart,
    deadpan,
    storybook,
    opal,
    chrome,
    abyss,
    inkdot,
    lantern,
    orchid,
    tangerine,
    frogling,
    pip,
    slink,
    speck,
    nutmeg,
    mochi,
    slimeling,
    sprout,
    cocoa,
    spectre,
    chick,
    chick2,
    chick3,
    onigiri,
    onigiri2,
    marmalade,
    marmalade2,
    marmalade4,
    droplet,
    droplet2,
    valentine,
    valentine2,
    valentine3,
    valentine4,
    twinkle,
    twinkle2,
    twinkle3,
    dino,
    dino2,
    dino3,
    dino4,
    puff,
    puff2,
    puff3,
    toast,
    toast2,
    gem,
    gem2,
    pine,
    pine2,
    bumble,
    bumble2,
    crescent,
    crescent2,
    mallow,
    mallow2,
    peanut,
    peanut2,
    peanut3,
    leaf,
    leaf2,
    aubergine,
    aubergine2,
    cactus2,
    cactus,
    saucer,
    saucer2,
    boo,
    boo2,
    boo3,
    custom,
};

inline constexpr int eyeStyleCount = 91;

// Groups of styles in menus and galleries, in menu order.
enum class EyeStyleCategory : std::uint8_t { drawn, mascot, flat, eyes, classic, anime, retro, worlds, painterly };

inline constexpr int eyeStyleCategoryCount = 9;

// Release status: only approved styles are offered. A pending style exists and draws
// safely but does not yet look like its description.
enum class StyleStatus : std::uint8_t { approved, pending };

// True when a table of rows with a `style` member lists every style once, in
// declaration order, so a row can be found by the style's index.
template<typename Rows>
constexpr bool rowsFollowStyleOrder(const Rows& rows)
{
    if (rows.size() != eyeStyleCount)
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].style) != i)
            return false;
    }
    return true;
}

// The stored and transmitted id: the value's name, lower snake case for two-word names.
std::string_view styleId(EyeStyle style);
std::string_view styleLabel(EyeStyle style);
// One line on the look.
std::string_view styleDescription(EyeStyle style);
EyeStyleCategory styleCategory(EyeStyle style);
StyleStatus styleStatus(EyeStyle style);
std::string_view categoryLabel(EyeStyleCategory category);

// The style with this id; the retired ids "chick4", "chick5" and "marmalade3" give their
// successors, and anything else gives `googly`.
EyeStyle styleFromId(std::string_view id);

// Every style, category by category in menu order, declaration order within each.
std::span<const EyeStyle> styleOrder();
// The approved styles of `styleOrder`, in that order: all that menus offer.
std::span<const EyeStyle> visibleStyles();

}
