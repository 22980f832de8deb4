#pragma once

#include "pet/core/eye_mood.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pemmo {

// How much a move stirs the pet: calm moves are always fine, lively and wild ones
// are damped when the pet should be quiet, wild ones follow its wakefulness.
enum class MoveKind : std::uint8_t { calm, lively, wild };

// The short scripted moves. The order is the tie-break order of the choice and the
// order of the menu.
enum class Move : std::uint8_t {
    scurry,
    twirl,
    figureEight,
    chaseTail,
    skip,
    tiptoe,
    dash,
    bounceDown,
    wallClimb,
    balloon,
    roll,
    cartwheel,
    ledgePeek,
    edgeSlide,
    lookBack,
    stalk,
    inchworm,
    zoomies,
    wobble,
    scoot,
};

inline constexpr int moveCount = 20;
inline constexpr int moveKindCount = 3;

template<>
struct EnumNaming<MoveKind> {
    static constexpr std::string_view typeName = "MoveKind";
    static constexpr std::array<std::string_view, moveKindCount> names { "calm", "lively", "wild" };
};

template<>
struct EnumNaming<Move> {
    static constexpr std::string_view typeName = "Move";
    static constexpr std::array<std::string_view, moveCount> names {
        "scurry", "twirl", "figureEight", "chaseTail", "skip", "tiptoe", "dash",
        "bounceDown", "wallClimb", "balloon", "roll", "cartwheel", "ledgePeek",
        "edgeSlide", "lookBack", "stalk", "inchworm", "zoomies", "wobble", "scoot",
    };
};

// The constant attributes of one move.
struct MoveSpec {
    Move move = Move::scurry;
    // Identifier in menu ids ("move:" + key) and in moveNamed.
    std::string_view key;
    MoveKind kind = MoveKind::calm;
    // Long, far-reaching moves, skipped while the battery is low.
    bool heavy = false;
    // Base weight per motion style, by the style's position (walk, hop, glide, float).
    std::array<double, 4> weights {};
};

inline constexpr std::array<MoveSpec, moveCount> moveCatalogue { {
    { Move::scurry, "scurry", MoveKind::lively, false, { 1.2, 0.8, 0.6, 0.2 } },
    { Move::twirl, "twirl", MoveKind::lively, false, { 0.5, 0.6, 1.2, 1.4 } },
    { Move::figureEight, "figure8", MoveKind::lively, true, { 0.1, 0.1, 1.4, 1.3 } },
    { Move::chaseTail, "chase_tail", MoveKind::wild, false, { 0.9, 0.7, 0.5, 0.4 } },
    { Move::skip, "skip", MoveKind::lively, false, { 0.8, 1.5, 0, 0 } },
    { Move::tiptoe, "tiptoe", MoveKind::calm, false, { 1.0, 0.7, 0.3, 0.3 } },
    { Move::dash, "dash", MoveKind::wild, false, { 1.0, 0.8, 0.9, 0.3 } },
    { Move::bounceDown, "bounce", MoveKind::lively, false, { 0.4, 1.4, 0.1, 0.1 } },
    { Move::wallClimb, "wall_climb", MoveKind::lively, true, { 0.8, 0.7, 0.2, 0.2 } },
    { Move::balloon, "balloon", MoveKind::calm, true, { 0, 0, 1.0, 1.6 } },
    { Move::roll, "roll", MoveKind::lively, false, { 0.5, 0.8, 0.2, 0.3 } },
    { Move::cartwheel, "cartwheel", MoveKind::wild, false, { 0.5, 0.7, 0.3, 0.2 } },
    { Move::ledgePeek, "ledge_peek", MoveKind::calm, true, { 0.6, 0.8, 0.5, 0.5 } },
    { Move::edgeSlide, "edge_slide", MoveKind::lively, false, { 0.6, 0.7, 0.3, 0.3 } },
    { Move::lookBack, "look_back", MoveKind::calm, false, { 1.0, 0.5, 0.4, 0.4 } },
    { Move::stalk, "stalk", MoveKind::lively, false, { 0.9, 0.7, 0.2, 0.1 } },
    { Move::inchworm, "inchworm", MoveKind::calm, false, { 0.2, 0.3, 0, 0 } },
    { Move::zoomies, "zoomies", MoveKind::wild, true, { 0.7, 0.7, 0.8, 0.5 } },
    { Move::wobble, "wobble", MoveKind::calm, false, { 1.0, 0.6, 0, 0 } },
    { Move::scoot, "scoot", MoveKind::calm, false, { 0.7, 0.6, 0, 0 } },
} };

constexpr const MoveSpec& moveSpec(Move move)
{
    return moveCatalogue[static_cast<std::size_t>(move)];
}

// What the desk pet knows when it wants a move.
struct MoveContext {
    MotionStyle style = MotionStyle::walk;
    // The style id without its trailing digits (Moves::family).
    std::string family;
    std::string temperament;
    // Wakefulness, spark and mischief, each 0..1.
    double wake = 0;
    double spark = 0;
    double mischief = 0;
    // The pet should stay quiet (tired, wants to be alone, or night).
    bool calm = false;
    EyeMood mood = EyeMood::alert;
    bool lowPower = false;

    bool operator==(const MoveContext&) const = default;
};

using MoveWeights = std::array<double, moveCount>;

namespace Moves {

// One weight per move, by position; each 0 or more.
[[nodiscard]] MoveWeights weights(const MoveContext& context);

// A weighted choice with r uniform in [0, 1). Recent moves, newest first: the newest
// is never picked, each later occurrence scales its move by 0.3. Nothing when every
// weight is 0.
[[nodiscard]] std::optional<Move> pick(const MoveContext& context, std::span<const Move> recent, double r);

// The style id with its trailing decimal digits removed ("mochi3" -> "mochi").
[[nodiscard]] std::string family(std::string_view styleId);

}

// A move from its key or its name, trimmed and case-blind; nothing for any other text.
[[nodiscard]] std::optional<Move> moveNamed(std::string_view text);

}
