#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pemmo {

// How the pet greets the user who comes back.
enum class WelcomeKind : std::uint8_t { none, glance, hello, morning, runUp, overjoyed, sulk };

template<>
struct EnumNaming<WelcomeKind> {
    static constexpr std::string_view typeName = "WelcomeKind";
    static constexpr std::array<std::string_view, 7> names { "none", "glance", "hello", "morning", "runUp",
        "overjoyed", "sulk" };
};

// The greeting chosen for one absence: its kind, whether the pet runs up to the user, how
// many days of finds the absence is worth (0..3) and, for a sulk, how long it lasts.
struct Welcome {
    WelcomeKind kind = WelcomeKind::none;
    bool run = false;
    int days = 0;
    std::int64_t sulkMs = 0;

    bool operator==(const Welcome&) const = default;

    // The greeting after an absence of `gapMs` at the local `hour`. `glow` and `wary` are the
    // pet's feelings (0..1); `roll` is one draw in [0, 1) that serves both the glance and the
    // days.
    [[nodiscard]] static Welcome pick(std::int64_t gapMs, bool firstToday, int hour, double glow, double roll,
        double wary);
    // The chance of a glance after a short absence.
    [[nodiscard]] static double glanceChance(double glow, double wary);
    // Whether a greeting now would be the day's first: none was given on today's local day
    // and it is 05:00 or later.
    [[nodiscard]] static bool firstToday(std::int64_t storedDay, std::int64_t nowMs, int hour);
    // What the pet says as it lays out its finds.
    [[nodiscard]] static std::string findsLine(std::span<const std::string_view> glyphs);
};

}
