#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/mind/room_needs.h"
#include "pet/settings/outfit.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Finds;

// A treat of the pet room: always offered, in this order.
struct Snack {
    std::string_view id;
    std::string_view glyph;
    std::string_view label;
    EyeGesture answer = EyeGesture::happy; // what the pet plays when it gets it
    std::string_view line; // what it says

    bool operator==(const Snack&) const = default;
};

// A tile of the wardrobe: an outfit, or none for taking it off.
struct OutfitTile {
    std::optional<Outfit> outfit;
    std::string_view glyph;

    bool operator==(const OutfitTile&) const = default;
};

// What the pet room offers and says, apart from how it looks.
namespace room {

inline constexpr std::array<Snack, 5> snacks { {
    { "fish", "🐟", "Fish", EyeGesture::loveStruck, "Fish! My favourite." },
    { "cookie", "🍪", "Cookie", EyeGesture::happy, "Crunchy!" },
    { "riceBall", "🍙", "Rice ball", EyeGesture::content, "Yum!" },
    { "apple", "🍎", "Apple", EyeGesture::cheeky, "Yum!" },
    { "milk", "🥛", "Milk", EyeGesture::smitten, "Mmm." },
} };

inline constexpr std::array<OutfitTile, 7> outfitTiles { {
    { Outfit::bow, "🎀" },
    { Outfit::partyHat, "🥳" },
    { Outfit::shades, "🕶️" },
    { Outfit::headset, "🎧" },
    { Outfit::crown, "👑" },
    { Outfit::santaHat, "🎅" },
    { std::nullopt, "🚫" },
} };

// The need bars fall from full to empty; below this the pet mentions it.
inline constexpr double lowNeed = 0.3;
// Strokes of the brush that make one grooming.
inline constexpr int strokesPerGroom = 14;
// At most this many bubbles at once, each living this long.
inline constexpr std::size_t maxBubbles = 40;
inline constexpr std::int64_t bubbleLifeMs = 1400;
inline constexpr int napMs = 25'000;
inline constexpr int speechMs = 3500;
inline constexpr int tossMs = 650;
// The chance that a grooming that leaves the pet not yet clean still pleases it.
inline constexpr double contentChance = 0.35;

// The first thing the pet says when the room opens, from its needs now.
[[nodiscard]] std::string helloLine(const RoomNeeds::Levels& levels);
// "3 days together", or "New here" for 0 or 1 day.
[[nodiscard]] std::string daysLine(int days);
// Under "Snack time".
[[nodiscard]] std::string treatsLine(int treatsLeft);
[[nodiscard]] std::string tileLabel(const OutfitTile& tile);
// Whether the tile can be worn after `days` together and with a friend's patch dug out.
[[nodiscard]] bool isEarned(const OutfitTile& tile, int days, bool dugOut);
// The wardrobe tile of the outfit the settings name: the "Nothing" tile when they name no
// known outfit.
[[nodiscard]] const OutfitTile& wornTile(std::string_view outfitName);
// The food finds the pet has ever had, in the order of the find table.
[[nodiscard]] std::vector<std::string> foodsOf(const Finds& finds);
// What the pet says when a find it shared today is offered again.
[[nodiscard]] std::string hadTodayLine(std::string_view findId);
[[nodiscard]] std::string ownFindLine(std::string_view findId);

}

}
