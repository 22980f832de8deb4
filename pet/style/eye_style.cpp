/*
 * Keeps the catalogue of styles: one constant row per style with its id, texts, category and
 * status, and the lookups over it. Access by style value is a direct index into the table, which
 * works because a compile-time check ties the row order to the enum. Access by id is a search
 * through the same rows. The menu orders are worked out from the rows by the compiler too, so
 * nothing here is built at run time and the views and spans handed out stay valid for the whole
 * program.
 */
#include "pet/style/eye_style.h"

#include <array>

namespace pemmo {

namespace {

using Cat = EyeStyleCategory;
constexpr StyleStatus approved = StyleStatus::approved;
// Drawn and mascot styles wait for their body pictures and limbs.
constexpr StyleStatus pending = StyleStatus::pending;

// Rows are filled by position. The id, label and description share one type, so two of them
// swapped in a row still compile and simply show up in the wrong place; keep the columns in this
// order when adding a style.
struct StyleRow {
    EyeStyle style;
    // Must be unique, since styleFromId returns the first match. Changing one makes values saved
    // under the old id read back as googly, unless the old id is added to the retired ones in
    // styleFromId.
    std::string_view id;
    std::string_view label;
    std::string_view description;
    EyeStyleCategory category;
    // Decides membership of the visible list and nothing else: a pending style still has its place
    // in styleOrder and is still found by its id.
    StyleStatus status;
};

// Rows stand in enum order, not in menu order, which is why categories alternate here and cactus2
// comes before cactus. To move a style between menu groups, change its category and leave the row
// where it is. The first row doubles as the answer for values outside the table.
constexpr std::array<StyleRow, eyeStyleCount> rows { {
    { EyeStyle::googly, "googly", "Googly", "Big round eyes with a soft shine", Cat::classic, approved },
    { EyeStyle::minimal, "minimal", "Minimal", "Plain flat eyes on warm paper", Cat::classic, approved },
    { EyeStyle::cartoon, "cartoon", "Cartoon", "Bold outlined cartoon eyes", Cat::classic, approved },
    { EyeStyle::realistic, "realistic", "Realistic", "Lifelike almond eyes with lashes", Cat::classic, approved },
    { EyeStyle::animeShoujo, "anime_shoujo", "Shoujo", "Tall sparkling eyes with winged lashes", Cat::anime, approved },
    { EyeStyle::animeChibi, "anime_chibi", "Chibi", "Huge glossy eyes and rosy cheeks", Cat::anime, approved },
    { EyeStyle::animeShonen, "anime_shonen", "Shonen", "Sharp, fiery eyes in heavy liner", Cat::anime, approved },
    { EyeStyle::inked, "inked", "Inked", "Heavy black ink lines on cream", Cat::painterly, approved },
    { EyeStyle::animeMecha, "anime_mecha", "Mecha", "Hexagon visor eyes with a targeting display", Cat::anime, approved },
    { EyeStyle::pixel, "pixel", "Pixel", "Chunky pixel eyes", Cat::retro, approved },
    { EyeStyle::retroCrt, "retro_crt", "Retro CRT", "Green phosphor eyes on an old screen", Cat::retro, approved },
    { EyeStyle::neonOutline, "neon_outline", "Neon", "Glowing neon outlines in the dark", Cat::retro, approved },
    { EyeStyle::cyberpunk, "cyberpunk", "Cyberpunk", "Glitching scanline eyes in hot colours", Cat::worlds, approved },
    { EyeStyle::steampunk, "steampunk", "Steampunk", "Brass-rimmed cog eyes with rivets", Cat::worlds, approved },
    { EyeStyle::galaxy, "galaxy", "Galaxy", "Violet galaxy eyes full of stars", Cat::worlds, approved },
    { EyeStyle::catEye, "cat_eye", "Cat eye", "Slanted golden eyes with slit pupils", Cat::eyes, approved },
    { EyeStyle::pencil, "pencil", "Pencil", "Sketched and hatched in graphite", Cat::painterly, approved },
    { EyeStyle::painting, "painting", "Painting", "Brushy oil-paint eyes on canvas", Cat::painterly, approved },
    { EyeStyle::starryNight, "starry_night", "Starry night", "Swirling night-blue eyes full of stars", Cat::painterly,
        approved },
    { EyeStyle::starStruck, "star_struck", "Star-struck", "Star pupils and twinkles", Cat::anime, approved },
    { EyeStyle::sweetheart, "sweetheart", "Sweetheart", "Heart pupils and blushing cheeks", Cat::anime, approved },
    { EyeStyle::deadpan, "deadpan", "Deadpan", "Flat, unimpressed half-moon eyes", Cat::eyes, approved },
    { EyeStyle::storybook, "storybook", "Storybook", "Gentle picture-book eyes", Cat::painterly, approved },
    { EyeStyle::opal, "opal", "Opal", "Shimmering rainbow irises", Cat::eyes, approved },
    { EyeStyle::chrome, "chrome", "Chrome", "Polished metal eyes", Cat::eyes, approved },
    { EyeStyle::abyss, "abyss", "Abyss", "Deep-sea eyes that glow in the dark", Cat::eyes, approved },
    { EyeStyle::inkdot, "inkdot", "Inkdot", "A drop of ink with bright eyes", Cat::flat, approved },
    { EyeStyle::lantern, "lantern", "Lantern", "A warm glowing lantern that floats", Cat::flat, approved },
    { EyeStyle::orchid, "orchid", "Orchid", "A soft orchid-pink blob that glides", Cat::flat, approved },
    { EyeStyle::tangerine, "tangerine", "Tangerine", "A round, bouncy tangerine", Cat::flat, approved },
    { EyeStyle::frogling, "frogling", "Frogling", "A little green frog on hopping legs", Cat::flat, approved },
    { EyeStyle::pip, "pip", "Pip", "A tiny seed with bead eyes", Cat::flat, approved },
    { EyeStyle::slink, "slink", "Slink", "A dark cat with ears and a long tail", Cat::flat, approved },
    { EyeStyle::speck, "speck", "Speck", "A drifting speck of dust", Cat::flat, approved },
    { EyeStyle::nutmeg, "nutmeg", "Nutmeg", "A brown nut in its cap, on short legs", Cat::flat, approved },
    { EyeStyle::mochi, "mochi", "Mochi", "A squishy mochi with rosy cheeks", Cat::flat, approved },
    { EyeStyle::slimeling, "slimeling", "Slimeling", "A wobbling green slime", Cat::flat, approved },
    { EyeStyle::sprout, "sprout", "Sprout", "A seedling with little stick arms", Cat::flat, approved },
    { EyeStyle::cocoa, "cocoa", "Cocoa", "A cocoa-brown bear cub with round ears", Cat::flat, approved },
    { EyeStyle::spectre, "spectre", "Spectre", "A pale ghost with a wavy hem", Cat::flat, approved },
    { EyeStyle::chick, "chick", "Chick", "A fluffy yellow chick", Cat::mascot, approved },
    { EyeStyle::chick2, "chick2", "Winged Chick", "A yellow chick, wings out", Cat::drawn, approved },
    { EyeStyle::chick3, "chick3", "Tufted Chick", "A yellow chick with a tuft, flapping", Cat::drawn, approved },
    { EyeStyle::onigiri, "onigiri", "Onigiri", "A rice ball wrapped in nori", Cat::mascot, approved },
    { EyeStyle::onigiri2, "onigiri2", "Walking Onigiri", "A rice ball on little legs", Cat::drawn, approved },
    { EyeStyle::marmalade, "marmalade", "Round Marmalade", "A round ginger cat", Cat::mascot, approved },
    { EyeStyle::marmalade2, "marmalade2", "Marmalade with a Tail", "A ginger cat with paws and a tail", Cat::drawn, approved },
    { EyeStyle::marmalade4, "marmalade4", "Marmalade", "An inked ginger cat with drawn eyes, paws and a tail",
        Cat::drawn, approved },
    { EyeStyle::droplet, "droplet", "Droplet", "A water droplet with a tuft", Cat::mascot, approved },
    { EyeStyle::droplet2, "droplet2", "Glossy Droplet", "A glossy painted water droplet", Cat::drawn, approved },
    { EyeStyle::valentine, "valentine", "Valentine", "A rosy pink heart", Cat::mascot, approved },
    { EyeStyle::valentine2, "valentine2", "Walking Valentine", "A heart with arms and legs", Cat::drawn, approved },
    { EyeStyle::valentine3, "valentine3", "Pink Valentine", "A plump pink heart in paper lace, with arms and legs", Cat::drawn, approved },
    { EyeStyle::valentine4, "valentine4", "Button Valentine", "A heart with big button eyes and rosy cheeks", Cat::mascot, approved },
    { EyeStyle::twinkle, "twinkle", "Twinkle", "A yellow star, arms out", Cat::mascot, approved },
    { EyeStyle::twinkle2, "twinkle2", "Golden Twinkle", "A painted golden star", Cat::drawn, approved },
    { EyeStyle::twinkle3, "twinkle3", "Sleepy Twinkle", "A sleepy painted star", Cat::drawn, approved },
    { EyeStyle::dino, "dino", "Dino", "A little green dinosaur", Cat::mascot, approved },
    { EyeStyle::dino2, "dino2", "Plated Dino", "A dinosaur with back plates and a tail", Cat::drawn, approved },
    { EyeStyle::dino3, "dino3", "Spiky Dino", "A dinosaur with a crest of white spikes", Cat::drawn, approved },
    { EyeStyle::dino4, "dino4", "Round-Plated Dino", "A dinosaur with round plates", Cat::drawn, approved },
    { EyeStyle::puff, "puff", "Puff", "A fluffy white cloud", Cat::mascot, approved },
    { EyeStyle::puff2, "puff2", "Painted Puff", "A painted cloud", Cat::drawn, approved },
    { EyeStyle::puff3, "puff3", "Rain Puff", "A rain cloud", Cat::drawn, approved },
    { EyeStyle::toast, "toast", "Toast", "A slice of golden toast", Cat::mascot, approved },
    { EyeStyle::toast2, "toast2", "Painted Toast", "A painted slice of toast with jam, bitten", Cat::drawn, approved },
    { EyeStyle::gem, "gem", "Gem", "A faceted teal gem", Cat::mascot, approved },
    { EyeStyle::gem2, "gem2", "Sparkling Gem", "A painted sparkling gem", Cat::drawn, approved },
    { EyeStyle::pine, "pine", "Pine", "A little pine tree", Cat::mascot, approved },
    { EyeStyle::pine2, "pine2", "Starry Pine", "A pine tree with roots, hands and a star", Cat::drawn, approved },
    { EyeStyle::bumble, "bumble", "Bumble", "A round bumblebee", Cat::mascot, approved },
    { EyeStyle::bumble2, "bumble2", "Winged Bumble", "A bee with wings, antennae and legs", Cat::drawn, approved },
    { EyeStyle::crescent, "crescent", "Crescent", "A sleepy crescent moon", Cat::mascot, approved },
    { EyeStyle::crescent2, "crescent2", "Nightcap Crescent", "A crescent moon in a nightcap", Cat::drawn, approved },
    { EyeStyle::mallow, "mallow", "Mallow", "A soft marshmallow", Cat::mascot, approved },
    { EyeStyle::mallow2, "mallow2", "Walking Mallow", "A toasted marshmallow with hands and feet", Cat::drawn, approved },
    { EyeStyle::peanut, "peanut", "Peanut", "A peanut in its shell", Cat::mascot, approved },
    { EyeStyle::peanut2, "peanut2", "Peanut with Arms", "A roasted peanut with arms", Cat::drawn, approved },
    { EyeStyle::peanut3, "peanut3", "Waving Peanut", "A peanut with feet and a waving hand", Cat::drawn, approved },
    { EyeStyle::leaf, "leaf", "Leaf", "A fresh green leaf", Cat::mascot, approved },
    { EyeStyle::leaf2, "leaf2", "Walking Leaf", "A leaf with a stem, hands and feet", Cat::drawn, approved },
    { EyeStyle::aubergine, "aubergine", "Aubergine", "A glossy purple aubergine", Cat::mascot, approved },
    { EyeStyle::aubergine2, "aubergine2", "Capped Aubergine", "A round aubergine with a wide cap, hands and feet", Cat::drawn, approved },
    { EyeStyle::cactus2, "cactus2", "Flowering Cactus", "A cactus with arms and a flower", Cat::drawn, approved },
    { EyeStyle::cactus, "cactus", "Cactus", "A small round cactus", Cat::mascot, approved },
    { EyeStyle::saucer, "saucer", "Saucer", "A little flying saucer", Cat::mascot, approved },
    { EyeStyle::saucer2, "saucer2", "Landed Saucer", "A saucer with an antenna and feet", Cat::drawn, approved },
    { EyeStyle::boo, "boo", "Boo", "A friendly little ghost", Cat::mascot, approved },
    { EyeStyle::boo2, "boo2", "Waving Boo", "A ghost with a hem and waving hands", Cat::drawn, approved },
    { EyeStyle::boo3, "boo3", "Shy Boo", "A shy ghost with rosy cheeks", Cat::mascot, approved },
    { EyeStyle::custom, "custom", "Yours", "A shape you drew yourself", Cat::drawn, approved },
} };

// Guards the direct indexing in rowOf. If eyeStyleCount grows without a new row, the last element
// is zero-filled, its style reads as googly, and the check fails because 0 is not the last index.
// An enumerator added at the end without raising the count is not noticed: its index, 91, is past
// the table and it reads as googly.
static_assert(rowsFollowStyleOrder(rows));

// Indexed by the category's value, so the labels must follow the order of EyeStyleCategory. The
// compiler rejects too many labels, but a missing one leaves an empty view at the end and a
// swapped pair goes unnoticed.
constexpr std::array<std::string_view, eyeStyleCategoryCount> categoryLabels {
    "Drawn", "Mascot", "Flat", "Eyes", "Classic", "Anime", "Retro", "Worlds", "Painterly",
};

// Shared by the accessors below, so they agree on what an unknown value means. A byte of 200 cast
// to EyeStyle is past the 91 rows and gives row 0, so its id, label and category are all those of
// googly.
const StyleRow& rowOf(EyeStyle style)
{
    const auto index = static_cast<std::size_t>(style);
    return rows[index < rows.size() ? index : 0];
}

// Both arrays have room for every style because the approved ones are not counted in advance.
// Slots of visible from visibleCount on keep the zero value, which is googly, and must not be read
// as entries.
struct StyleLists {
    std::array<EyeStyle, eyeStyleCount> order {};
    std::array<EyeStyle, eyeStyleCount> visible {};
    std::size_t visibleCount = 0;
};

// Makes one pass over the rows per category, so styles come out grouped by category value and keep
// row order inside a group. The first pass collects the drawn styles and starts with chick2, the
// first drawn row; the last collects the painterly ones and ends with storybook. Each row matches
// exactly one pass as long as eyeStyleCategoryCount covers its category, so next ends at the table
// size.
constexpr StyleLists buildLists()
{
    StyleLists lists;
    std::size_t next = 0;
    for (int c = 0; c < eyeStyleCategoryCount; ++c) {
        for (const StyleRow& row : rows) {
            if (row.category != static_cast<EyeStyleCategory>(c))
                continue;
            lists.order[next++] = row.style;
            if (row.status == StyleStatus::approved)
                lists.visible[lists.visibleCount++] = row.style;
        }
    }
    return lists;
}

// Being constexpr, this is ready before any code runs, so other static initialisers may ask for
// the lists. A write past either array in buildLists would stop the build.
constexpr StyleLists lists = buildLists();

}

std::string_view styleId(EyeStyle style)
{
    return rowOf(style).id;
}

std::string_view styleLabel(EyeStyle style)
{
    return rowOf(style).label;
}

std::string_view styleDescription(EyeStyle style)
{
    return rowOf(style).description;
}

EyeStyleCategory styleCategory(EyeStyle style)
{
    return rowOf(style).category;
}

StyleStatus styleStatus(EyeStyle style)
{
    return rowOf(style).status;
}

std::string_view categoryLabel(EyeStyleCategory category)
{
    const auto index = static_cast<std::size_t>(category);
    // An unknown category gives an empty label, unlike an unknown style, which falls back to
    // googly.
    return index < categoryLabels.size() ? categoryLabels[index] : std::string_view {};
}

EyeStyle styleFromId(std::string_view id)
{
    // The match is exact and case-sensitive, and labels are not accepted: "chick2" is found,
    // "Chick2" ends as googly. Current ids are tried before retired ones, so a new row that reused
    // a retired id would take it over.
    for (const StyleRow& row : rows) {
        if (row.id == id)
            return row.style;
    }
    // Ids of styles that were merged into their successors.
    if (id == "chick4" || id == "chick5")
        return EyeStyle::chick3;
    if (id == "marmalade3")
        return EyeStyle::marmalade4;
    return EyeStyle::googly;
}

std::span<const EyeStyle> styleOrder()
{
    return lists.order;
}

std::span<const EyeStyle> visibleStyles()
{
    // Cut at visibleCount so that the zero-filled slots behind the approved styles do not appear
    // as extra googly entries.
    return { lists.visible.data(), lists.visibleCount };
}

}
