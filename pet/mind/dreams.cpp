/*
 * Turns the pet's feelings into a sleep routine by weighted chance. DreamInputs come from the
 * lasting temper or from one day's feelings, pickDream scores each kind with dreamWeight and draws
 * one, and dreamEpisode turns that kind's recipe into gestures and pauses; dreamLine gives an
 * emoji line to match. Recipes and lines sit in constant tables indexed by the DreamKind value, so
 * the enum and both tables must keep one order. Nothing is remembered between calls: the last kind
 * and the random draws are passed in.
 */
#include "pet/mind/dreams.h"

#include "pet/mind/chatter.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pemmo {

namespace {

using G = EyeGesture;

// Openers, weighted middles and closers of each kind, in kind order.
constexpr std::array<G, 1> happyOpen { G::dreamSmile };
// Weights count only against the others of the same list and need no fixed sum: these add up to
// 10.5, so a weight of 3 is a share of about 29 percent before the repeat rule in dreamEpisode.
constexpr std::array<DreamMiddle, 5> happyMid { { { G::dreamSmile, 3 }, { G::sleepGiggle, 3 }, { G::contentSigh, 2 },
    { G::mumble, 1.5 }, { G::sleepTwitch, 1 } } };
constexpr std::array<G, 2> happyClose { G::contentSigh, G::dreamSmile };

constexpr std::array<G, 1> sadOpen { G::dreamFrown };
constexpr std::array<DreamMiddle, 5> sadMid { { { G::dreamFrown, 2 }, { G::sniffle, 3 }, { G::deepSigh, 2 },
    { G::whimper, 1 }, { G::curlUp, 1.5 } } };
constexpr std::array<G, 2> sadClose { G::deepSigh, G::curlUp };

constexpr std::array<G, 1> melancholyOpen { G::deepSigh };
constexpr std::array<DreamMiddle, 4> melancholyMid { { { G::deepSigh, 3 }, { G::dreamFrown, 1.5 },
    { G::deepBreath, 2 }, { G::curlUp, 1 } } };
constexpr std::array<G, 1> melancholyClose { G::deepBreath };

constexpr std::array<G, 1> nightmareOpen { G::remFlicker };
constexpr std::array<DreamMiddle, 5> nightmareMid { { { G::remFlicker, 3 }, { G::whimper, 3 }, { G::sleepShift, 2 },
    { G::sleepTwitch, 2 }, { G::sniffle, 1 } } };
constexpr std::array<G, 1> nightmareClose { G::halfWake };

constexpr std::array<G, 1> snoringOpen { G::snore };
constexpr std::array<DreamMiddle, 2> snoringMid { { { G::snore, 6 }, { G::deepBreath, 1 } } };
// Closers carry no weights, so listing snort twice is what gives it more slots than snore.
constexpr std::array<G, 3> snoringClose { G::snort, G::snort, G::snore };

constexpr std::array<G, 1> sleepTalkOpen { G::mumble };
constexpr std::array<DreamMiddle, 4> sleepTalkMid { { { G::mumble, 4 }, { G::dreamSmile, 1.5 }, { G::remFlicker, 1 },
    { G::dreamFrown, 0.5 } } };
constexpr std::array<G, 2> sleepTalkClose { G::mumble, G::contentSigh };

constexpr std::array<G, 1> chasingOpen { G::remFlicker };
constexpr std::array<DreamMiddle, 5> chasingMid { { { G::paddle, 4 }, { G::remFlicker, 2 }, { G::sleepTwitch, 3 },
    { G::mumble, 1.5 }, { G::whimper, 0.5 } } };
constexpr std::array<G, 2> chasingClose { G::contentSigh, G::sleepShift };

constexpr std::array<G, 1> eatingOpen { G::chew };
constexpr std::array<DreamMiddle, 4> eatingMid { { { G::chew, 4 }, { G::lipSmack, 3 }, { G::dreamSmile, 1.5 },
    { G::mumble, 1 } } };
constexpr std::array<G, 2> eatingClose { G::lipSmack, G::contentSigh };

// Deep sleep: long, slow breaths with hardly anything else.
constexpr std::array<G, 1> deepOpen { G::deepBreath };
constexpr std::array<DreamMiddle, 4> deepMid { { { G::deepBreath, 4 }, { G::snore, 1.5 }, { G::contentSigh, 1 },
    { G::sleepShift, 0.5 } } };
constexpr std::array<G, 1> deepClose { G::deepBreath };

// Flying: gliding with smiles and the odd kick of the feet.
constexpr std::array<G, 1> flyingOpen { G::dreamFly };
constexpr std::array<DreamMiddle, 5> flyingMid { { { G::dreamFly, 4 }, { G::dreamSmile, 2 }, { G::sleepGiggle, 1.5 },
    { G::paddle, 1 }, { G::contentSigh, 1 } } };
constexpr std::array<G, 2> flyingClose { G::contentSigh, G::dreamSmile };

// Cuddling: nuzzles, smiles and curling up warm.
constexpr std::array<G, 1> cuddleOpen { G::nuzzle };
constexpr std::array<DreamMiddle, 5> cuddleMid { { { G::nuzzle, 3 }, { G::dreamSmile, 2 }, { G::contentSigh, 2 },
    { G::curlUp, 1.5 }, { G::mumble, 0.5 } } };
constexpr std::array<G, 2> cuddleClose { G::curlUp, G::contentSigh };

// Restless: tossing, turning and stretching, never quite settled.
constexpr std::array<G, 1> restlessOpen { G::sleepShift };
constexpr std::array<DreamMiddle, 6> restlessMid { { { G::sleepShift, 3 }, { G::sleepTwitch, 2 }, { G::deepSigh, 1.5 },
    { G::sleepStretch, 1 }, { G::halfWake, 1 }, { G::mumble, 1 } } };
constexpr std::array<G, 2> restlessClose { G::sleepShift, G::deepSigh };

// Rows are found by the numeric value of DreamKind, so a new kind needs its row at the same
// position here and in dreamLines. The spans only point at the arrays above, which live as long as
// the program and may differ in length.
const std::array<DreamRecipe, dreamKindCount> recipes { {
    { happyOpen, happyMid, happyClose, 3, 6, 1.8, 5.5 },
    { sadOpen, sadMid, sadClose, 3, 5, 2.5, 6.0 },
    { melancholyOpen, melancholyMid, melancholyClose, 2, 4, 4.0, 8.0 },
    { nightmareOpen, nightmareMid, nightmareClose, 4, 7, 0.8, 3.0 },
    { snoringOpen, snoringMid, snoringClose, 4, 8, 0.6, 3.5 },
    { sleepTalkOpen, sleepTalkMid, sleepTalkClose, 3, 5, 2.0, 5.0 },
    { chasingOpen, chasingMid, chasingClose, 4, 7, 0.8, 3.0 },
    { eatingOpen, eatingMid, eatingClose, 3, 6, 1.5, 4.0 },
    { deepOpen, deepMid, deepClose, 2, 4, 4.0, 9.0 },
    { flyingOpen, flyingMid, flyingClose, 3, 6, 1.5, 4.5 },
    { cuddleOpen, cuddleMid, cuddleClose, 3, 5, 2.0, 5.0 },
    { restlessOpen, restlessMid, restlessClose, 3, 6, 1.2, 4.0 },
} };

constexpr std::array<std::string_view, 6> happyLines { "💭 🌈 😊", "💭 🍰 😋", "💭 🌸 ✨", "💭 🎈 😄", "💭 🦋 🌼", "💭 ⭐ 😊" };
constexpr std::array<std::string_view, 5> sadLines { "💭 🌧️ 😢", "💭 🥀", "💭 👋 😿", "💭 🎈 💨 😢", "💭 🧸 ❓" };
constexpr std::array<std::string_view, 5> melancholyLines { "💭 🌙", "💭 🍂 🍂", "💭 🌊 🌊", "💭 🕰️", "💭 🌫️" };
constexpr std::array<std::string_view, 6> nightmareLines { "💭 👻 😰", "💭 🕷️ ❗", "💭 🌪️ 😱", "💭 🐺 💨", "💭 🕳️ 😨", "💭 ⛈️ 🙀" };
constexpr std::array<std::string_view, 4> snoringLines { "💤", "💤 💤", "😪 💤", "💤 🐽" };
constexpr std::array<std::string_view, 7> sleepTalkLines { "💭 🫵 😊", "💭 🍕 ❓", "💭 🎶 🎶", "💭 🤫 🤭", "💭 🐸 👑", "💭 🔑 ❓", "💭 🎩 🐇" };
constexpr std::array<std::string_view, 6> chasingLines { "💭 🐿️ 💨", "💭 🦋 🏃", "💭 🎾 🏃", "💭 🐦 💨", "💭 🐭 👀", "💭 🐟 💦" };
constexpr std::array<std::string_view, 6> eatingLines { "💭 🍕 😋", "💭 🍩 🤤", "💭 🍓 🍓", "💭 🍙 😋", "💭 🥞 🍯", "💭 🍪 🍪 🍪" };
constexpr std::array<std::string_view, 3> deepLines { "💤", "💭 🌌", "💭 💤" };
constexpr std::array<std::string_view, 5> flyingLines { "💭 ☁️ 🕊️", "💭 🪽 ✨", "💭 🎈 🏔️", "💭 🌙 🚀", "💭 🌈 ☁️" };
constexpr std::array<std::string_view, 5> cuddleLines { "💭 🫵 💕", "💭 🫂 😊", "💭 🧸 💞", "💭 🫵 🤗", "💭 🏠 🫵" };
constexpr std::array<std::string_view, 4> restlessLines { "💭 🔄", "💭 🛏️ 😣", "💭 🌀", "💭 ⏰ ❓" };

constexpr std::array<std::span<const std::string_view>, dreamKindCount> dreamLines { happyLines, sadLines,
    melancholyLines, nightmareLines, snoringLines, sleepTalkLines, chasingLines, eatingLines, deepLines, flyingLines,
    cuddleLines, restlessLines };

double unit(double value)
{
    return clampTo(value, 0.0, 1.0);
}

// Keeps the table order and repeated entries. canPlay must hold a function, since calling an empty
// std::function throws; orAll sees to that.
std::vector<EyeGesture> playable(std::span<const EyeGesture> gestures, const dreams::CanPlay& canPlay)
{
    std::vector<EyeGesture> kept;
    std::copy_if(gestures.begin(), gestures.end(), std::back_inserter(kept), canPlay);
    return kept;
}

// Without a test, every gesture can play.
dreams::CanPlay orAll(const dreams::CanPlay& canPlay)
{
    return canPlay ? canPlay : [](EyeGesture) { return true; };
}

EyeGesture one(const std::vector<EyeGesture>& list, double r)
{
    return chatter::pick(std::span<const EyeGesture>(list), r);
}

}

DreamInputs DreamInputs::fromTemper(const Temper& temper, double strain, std::int64_t nowMs)
{
    return DreamInputs {
        .bond = temper.bond,
        .strain = strain,
        .fun = temper.spark,
        .energy = temper.energy,
        .mischief = temper.mischief,
        .neglect = nowMs == 0 ? 0.0 : temper.neglect(nowMs),
    };
}

namespace dreams {

const DreamRecipe& recipeOf(DreamKind kind)
{
    return recipes[static_cast<std::size_t>(kind)];
}

std::span<const std::string_view> linesOf(DreamKind kind)
{
    return dreamLines[static_cast<std::size_t>(kind)];
}

// Each formula is a base plus terms for the feelings that feed the kind. With bond 1, fun 0.5 and
// no strain, happy gets 0.6 + 1.6 + 0.4 = 2.6, while nightmare without mischief stays at 0.08.
// Only the proportions matter to pickDream, so raising one base lowers the chance of the other
// kinds.
double dreamWeight(DreamKind kind, const DreamInputs& in)
{
    const double b = unit(in.bond), s = unit(in.strain), f = unit(in.fun), e = unit(in.energy),
                 m = unit(in.mischief), n = unit(in.neglect);
    double w = 0;
    switch (kind) {
    case DreamKind::happy:
        // Full strain with no bond or fun still leaves 0.1, so the subtraction cannot make the
        // weight negative.
        w = 0.6 + 1.6 * b + 0.8 * f - 0.5 * s;
        break;
    case DreamKind::sad:
        w = 0.15 + 1.4 * n + 0.7 * s;
        break;
    case DreamKind::melancholy:
        // Neglect counts only as far as the bond is weak: neglect 1 with bond 0.5 and energy 0
        // gives 0.15 + 0.45 + 0.4 = 1.0, and at bond 1 neglect adds nothing.
        w = 0.15 + 0.9 * n * (1 - b) + 0.4 * (1 - e);
        break;
    case DreamKind::nightmare:
        w = 0.08 + 1.8 * s + 0.25 * m;
        break;
    case DreamKind::snoring:
        w = 0.7 + 1.2 * (1 - e);
        break;
    case DreamKind::sleepTalk:
        w = 0.5 + 0.6 * b + 0.5 * m;
        break;
    case DreamKind::chasing:
        w = 0.3 + 1.4 * f + 0.6 * m;
        break;
    case DreamKind::eating:
        w = 0.5 + 0.4 * (1 - e);
        break;
    case DreamKind::deep:
        w = 0.9 + 1.1 * (1 - e);
        break;
    case DreamKind::flying:
        w = 0.25 + 0.7 * f + 0.3 * b;
        break;
    case DreamKind::cuddle:
        w = 0.1 + 1.5 * b;
        break;
    case DreamKind::restless:
        w = 0.5 + 0.8 * s + 0.3 * m;
        break;
    }
    // For inputs in 0..1 the formulas stay at 0.08 or more, so the floor decides only for a kind
    // that no case handles.
    return std::max(w, 0.02);
}

// Lays the weights end to end, scales r to their sum and walks along until the remainder is used
// up. With weights 2, 1 and 1, r = 0.6 gives 2.4; taking off 2 leaves 0.4, and the second kind
// brings it below zero.
DreamKind pickDream(const DreamInputs& inputs, double r, std::optional<DreamKind> last)
{
    std::array<double, dreamKindCount> weights {};
    double total = 0;
    for (int k = 0; k < dreamKindCount; ++k) {
        const auto kind = static_cast<DreamKind>(k);
        weights[static_cast<std::size_t>(k)] = dreamWeight(kind, inputs) * (last == kind ? 0.3 : 1.0);
        total += weights[static_cast<std::size_t>(k)];
    }
    double x = unit(r) * total;
    for (int k = 0; k < dreamKindCount; ++k) {
        x -= weights[static_cast<std::size_t>(k)];
        if (x <= 0)
            return static_cast<DreamKind>(k);
    }
    // Rounding in the subtractions can leave a tiny rest above zero when r is near 1; the last
    // kind then takes it.
    return DreamKind::restless;
}

// Taking the largest of roughness, hurt and strain lets one bad source count in full, where an
// average would dilute it.
DreamInputs dreamInputsOfDay(const DayFeelings& day, double strain, double neglect, double mischief, double spark)
{
    return DreamInputs {
        .bond = day.warmth,
        .strain = std::max({ day.roughness, day.hurt, strain }),
        .fun = std::max(day.fun, spark),
        .energy = day.energy,
        .mischief = mischief,
        .neglect = neglect,
    };
}

// An end time below 1 means no annoyance. Before the end time the difference is negative and the
// clamp holds the result at 1; 15 minutes after it, 1 - 900000 / 2700000 leaves about 0.67.
double dreamAnnoyance(std::int64_t annoyedUntilMs, std::int64_t nowMs)
{
    if (annoyedUntilMs < 1)
        return 0;
    return clampTo(1.0 - static_cast<double>(nowMs - annoyedUntilMs) / 2'700'000.0, 0.0, 1.0);
}

// Draws are taken in a fixed order: length, opener, middles, closer, then pauses, so a scripted
// next gives a predictable episode. Gestures the test refuses are removed before anything is
// drawn, and an empty group uses no draws.
std::optional<Routine> dreamEpisode(DreamKind kind, const NextDraw& next, const CanPlay& test)
{
    const CanPlay canPlay = orAll(test);
    const DreamRecipe& recipe = recipeOf(kind);
    const auto openers = playable(recipe.openers, canPlay);
    const auto closers = playable(recipe.closers, canPlay);
    std::vector<DreamMiddle> middles;
    std::copy_if(recipe.middles.begin(), recipe.middles.end(), std::back_inserter(middles),
        [&canPlay](const DreamMiddle& middle) { return canPlay(middle.gesture); });
    if (openers.empty() && closers.empty() && middles.empty())
        return std::nullopt;

    const int span = recipe.countHi - recipe.countLo;
    // The range is inclusive, hence span + 1. For happy, 3 to 6, a draw of 0.5 gives floor(2.0) =
    // 2 and a count of 5; a draw of exactly 1 would give 4 and is clamped to 3.
    const int count = recipe.countLo + clampTo(static_cast<int>(std::floor(next() * (span + 1))), 0, span);

    Routine episode { .name = std::string(routinePrefix) + std::string(enumName(kind)), .weight = 1.0, .minDays = 0 };
    std::vector<EyeGesture>& gestures = episode.gestures;
    if (!openers.empty())
        gestures.push_back(one(openers, next()));
    // Leaves room for the closer, and the opener counts towards the target: a count of 5 means
    // opener, three middles and closer, a count of 2 just opener and closer. Without playable
    // middles the episode stays shorter than count.
    const std::size_t target = static_cast<std::size_t>(std::max(count - (closers.empty() ? 0 : 1), 0));
    // The middle just played weighs a third as much, so it rarely plays twice in a row.
    const auto weightOf = [&gestures](const DreamMiddle& middle) {
        return middle.weight * (!gestures.empty() && gestures.back() == middle.gesture ? 0.35 : 1.0);
    };
    // The weights are summed again each round because they depend on the gesture just played, the
    // opener included. After a dreamSmile opener happy's middles weigh 1.05, 3, 2, 1.5 and 1, in
    // all 8.55; a draw of 0.5 starts at 4.275 and ends on contentSigh.
    while (!middles.empty() && gestures.size() < target) {
        double total = 0;
        for (const DreamMiddle& middle : middles)
            total += weightOf(middle);
        double x = next() * total;
        // Stands when rounding leaves x just above zero after the last middle.
        EyeGesture chosen = middles.back().gesture;
        for (const DreamMiddle& middle : middles) {
            x -= weightOf(middle);
            if (x <= 0) {
                chosen = middle.gesture;
                break;
            }
        }
        gestures.push_back(chosen);
    }
    if (!closers.empty())
        gestures.push_back(one(closers, next()));
    if (gestures.empty())
        return std::nullopt;
    // One pause between each two neighbours, so the list is one shorter than the gestures and a
    // single gesture has none.
    for (std::size_t i = 0; i + 1 < gestures.size(); ++i)
        episode.gapsS.push_back(recipe.gapLo + next() * (recipe.gapHi - recipe.gapLo));
    return episode;
}

std::string_view dreamLine(DreamKind kind, double r)
{
    return chatter::pick(linesOf(kind), r);
}

}

}
