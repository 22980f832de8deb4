#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/routine.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// What the sleeping pet dreams: the kind chosen from its temper and its day, the
// episode of sleep gestures built from the kind's recipe, and the kind's lines.
// Every random draw (0..1) comes from the caller.
namespace pemmo {

struct DayFeelings;
struct Temper;

enum class DreamKind : std::uint8_t {
    happy,
    sad,
    melancholy,
    nightmare,
    snoring,
    sleepTalk,
    chasing,
    eating,
    deep,
    flying,
    cuddle,
    restless,
};

inline constexpr int dreamKindCount = 12;

template<>
struct EnumNaming<DreamKind> {
    static constexpr std::string_view typeName = "DreamKind";
    static constexpr std::array<std::string_view, dreamKindCount> names { "happy", "sad", "melancholy",
        "nightmare", "snoring", "sleepTalk", "chasing", "eating", "deep", "flying", "cuddle", "restless" };
};

// What a dream grows from; each is read clamped to 0..1.
struct DreamInputs {
    double bond = 0;
    double strain = 0;
    double fun = 0;
    double energy = 0;
    double mischief = 0;
    double neglect = 0;

    bool operator==(const DreamInputs&) const = default;

    // Neglect is 0 when nowMs is 0 (no time known).
    static DreamInputs fromTemper(const Temper& temper, double strain, std::int64_t nowMs = 0);
};

struct DreamMiddle {
    EyeGesture gesture;
    double weight;
};

// How one kind of dream plays: an opener, weighted middles, a closer, how many
// gestures (inclusive range) and the pauses between them (seconds).
struct DreamRecipe {
    std::span<const EyeGesture> openers;
    std::span<const DreamMiddle> middles;
    std::span<const EyeGesture> closers;
    int countLo;
    int countHi;
    double gapLo;
    double gapHi;
};

namespace dreams {

// Routines whose names begin with this are dreams.
inline constexpr std::string_view routinePrefix = "dream:";

using NextDraw = std::function<double()>;
using CanPlay = std::function<bool(EyeGesture)>;

const DreamRecipe& recipeOf(DreamKind kind);
std::span<const std::string_view> linesOf(DreamKind kind);

// The unnormalised weight of a kind, at least 0.02.
double dreamWeight(DreamKind kind, const DreamInputs& inputs);
// The weighted choice at r; the kind dreamt last weighs 0.3 of itself.
DreamKind pickDream(const DreamInputs& inputs, double r, std::optional<DreamKind> last = std::nullopt);
// From the day's feelings: the roughest of the day and the given strain, the
// livelier of the day's fun and the given spark.
DreamInputs dreamInputsOfDay(const DayFeelings& day, double strain, double neglect, double mischief, double spark);
// 1 while the pet is annoyed, then falling to 0 over 45 minutes; 0 when never annoyed.
double dreamAnnoyance(std::int64_t annoyedUntilMs, std::int64_t nowMs);
// The episode of one dream of the kind, with the gestures the style can show;
// nothing when it can show none of the recipe's.
std::optional<Routine> dreamEpisode(DreamKind kind, const NextDraw& next, const CanPlay& canPlay);
std::string_view dreamLine(DreamKind kind, double r);

}

}
