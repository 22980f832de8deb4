#pragma once

#include "pet/core/face_prop.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pemmo {

// A prop the user has the pet wear all the time; stored in the settings by its name.
enum class Outfit : std::uint8_t { bow, partyHat, shades, headset, crown, santaHat };

inline constexpr int outfitCount = 6;

template<>
struct EnumNaming<Outfit> {
    static constexpr std::string_view typeName = "Outfit";
    static constexpr std::array<std::string_view, outfitCount> names {
        "bow", "partyHat", "shades", "headset", "crown", "santaHat",
    };
};

// The prop worn for the outfit.
[[nodiscard]] FaceProp outfitFaceProp(Outfit outfit);
// Shown under the outfit in the pet room.
[[nodiscard]] std::string_view outfitLabel(Outfit outfit);
// Shown instead of the label while the outfit is locked, telling how it is earned; none
// for the outfits that are never locked.
[[nodiscard]] std::optional<std::string_view> outfitHint(Outfit outfit);
// Whether the outfit can be chosen after `days` together, and once a friend's patch has
// been dug out (`dugOut`).
[[nodiscard]] bool outfitEarned(Outfit outfit, int days, bool dugOut);

// The outfit of this name; none for an empty name or one that is no outfit.
[[nodiscard]] std::optional<Outfit> outfitNamed(std::string_view name);
// The prop of the outfit of this name, or none.
[[nodiscard]] std::optional<FaceProp> outfitProp(std::string_view name);

}
