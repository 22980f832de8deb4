/*
 * Chooses which move the pet makes next and translates text into moves. Each catalogue entry
 * starts from a base weight for the motion style, which is multiplied by factors for body family,
 * temperament, mood and energy. The choice then damps recently made moves and walks through the
 * weights with a random share supplied by the caller. Since the random number comes from outside,
 * equal inputs give equal results.
 */
#include "pet/desk/motion/moves.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cctype>

namespace pemmo {

namespace {

struct MoveFactor {
    Move move = Move::scurry;
    double factor = 1;
};

// Soft bodies squirm and bounce rather than prance.
constexpr std::array<std::string_view, 7> softFamilies {
    "droplet", "mallow", "mochi", "slimeling", "puff", "onigiri", "peanut",
};

// These multiply the base weight and cannot revive a move whose base is 0. Inchworm has 0.2 for
// the walking style, so a soft body gets 1.0, but it stays at 0 for gliding.
constexpr std::array<MoveFactor, 6> softFactors { {
    { Move::inchworm, 5 },
    { Move::bounceDown, 2 },
    { Move::scoot, 1.5 },
    { Move::roll, 1.5 },
    { Move::wobble, 0.5 },
    { Move::tiptoe, 0.5 },
} };

// One temperament's taste; wildFactor applies to the wild moves the row does not name.
struct TemperamentTaste {
    std::string_view word;
    std::array<MoveFactor, 5> factors {};
    // Must equal the number of factors written in the row. The unused slots hold the default
    // scurry entry and are not meant to be read.
    int factorCount = 0;
    double wildFactor = 1;
};

constexpr std::array<TemperamentTaste, 9> temperamentTastes { {
    { "playful", { { { Move::zoomies, 2 }, { Move::skip, 1.5 }, { Move::dash, 1.5 }, { Move::cartwheel, 1.5 }, { Move::chaseTail, 1.5 } } }, 5, 1 },
    { "curious", { { { Move::ledgePeek, 2 }, { Move::lookBack, 2 }, { Move::stalk, 1.5 }, { Move::wallClimb, 1.5 } } }, 4, 1 },
    { "sleepy", { { { Move::scoot, 2 }, { Move::tiptoe, 1.5 }, { Move::balloon, 1.5 } } }, 3, 0.3 },
    { "gentle", { { { Move::tiptoe, 1.8 }, { Move::balloon, 1.6 }, { Move::twirl, 1.3 } } }, 3, 0.5 },
    { "dreamy", { { { Move::tiptoe, 1.8 }, { Move::balloon, 1.6 }, { Move::twirl, 1.3 } } }, 3, 0.5 },
    { "affectionate", { { { Move::twirl, 1.8 }, { Move::figureEight, 1.6 }, { Move::skip, 1.3 } } }, 3, 1 },
    { "calm", { { { Move::scoot, 1.5 }, { Move::wobble, 1.3 } } }, 2, 0.5 },
    { "proud", { { { Move::wobble, 1.8 }, { Move::lookBack, 1.4 } } }, 2, 0.6 },
    { "friendly", { { { Move::skip, 1.4 }, { Move::bounceDown, 1.3 } } }, 2, 1 },
} };

// Looks only at the first count entries and returns the first match, or 1. The named flag lets the
// caller tell a listed move from one that is simply absent; it is left untouched when nothing
// matches.
template<std::size_t N>
double factorOf(const std::array<MoveFactor, N>& factors, int count, Move move, bool* named = nullptr)
{
    for (int i = 0; i < count; ++i) {
        if (factors[static_cast<std::size_t>(i)].move == move) {
            if (named)
                *named = true;
            return factors[static_cast<std::size_t>(i)].factor;
        }
    }
    return 1;
}

// The factor of the first taste whose word is the temperament; 1 for an unknown word.
double temperamentFactor(std::string_view temperament, const MoveSpec& entry)
{
    for (const TemperamentTaste& taste : temperamentTastes) {
        if (taste.word != temperament)
            continue;
        bool named = false;
        const double factor = factorOf(taste.factors, taste.factorCount, entry.move, &named);
        // For a sleepy pet, scoot is listed and gets 2, dash is wild and unlisted and gets 0.3,
        // and roll is neither and stays at 1.
        if (!named && entry.kind == MoveKind::wild)
            return taste.wildFactor;
        return factor;
    }
    return 1;
}

bool isSoftFamily(std::string_view family)
{
    return std::find(softFamilies.begin(), softFamilies.end(), family) != softFamilies.end();
}

// Non-finite input counts as 0, so a bad reading cannot spread through the products into the
// weights.
double unitShare(double value)
{
    return clampTo(finiteOr(value, 0.0), 0.0, 1.0);
}

bool isQuietMood(EyeMood mood)
{
    return mood == EyeMood::groggy || mood == EyeMood::dreamy || mood == EyeMood::relaxed;
}

}

MoveWeights Moves::weights(const MoveContext& context)
{
    MoveWeights weights {};
    const auto styleIndex = static_cast<std::size_t>(context.style);
    const bool soft = isSoftFamily(context.family);
    const double wake = unitShare(context.wake);
    const double spark = unitShare(context.spark);
    const double mischief = unitShare(context.mischief);

    for (const MoveSpec& entry : moveCatalogue) {
        const bool wild = entry.kind == MoveKind::wild;
        // A style beyond the four columns gives every move a weight of 0, and the choice then
        // returns nothing.
        double weight = styleIndex < entry.weights.size() ? entry.weights[styleIndex] : 0.0;
        if (soft)
            weight *= factorOf(softFactors, static_cast<int>(softFactors.size()), entry.move);
        weight *= temperamentFactor(context.temperament, entry);
        if (entry.move == Move::stalk || entry.move == Move::ledgePeek || entry.move == Move::wallClimb)
            weight *= 1 + mischief;
        // Fear favours creeping or scurrying away and leaves wild moves at a fifth. Scurry and
        // tiptoe are not wild, so the branches do not compete.
        if (context.mood == EyeMood::spooked) {
            if (entry.move == Move::tiptoe)
                weight *= 3;
            else if (entry.move == Move::scurry)
                weight *= 2;
            else if (wild)
                weight *= 0.2;
        }
        if (entry.move == Move::zoomies)
            weight *= 1 + 4 * spark;
        if (entry.move == Move::chaseTail || entry.move == Move::dash)
            weight *= 1 + 2 * spark;
        if (wild) {
            // Ranges from 0.3 to 1.3, so even a fully drowsy pet keeps some chance of a wild move.
            // Zoomies with base 0.7, spark 0.5, wake 0.7 and an excited mood come to 0.7 * 3 * 1 *
            // 2 = 4.2, if no family or temperament factor applies.
            weight *= wake + 0.3;
            if (context.mood == EyeMood::excited)
                weight *= 2;
        }
        // The calm flag rules out lively and wild moves entirely, while a quiet mood only cuts
        // them to a quarter.
        if (entry.kind != MoveKind::calm) {
            if (context.calm)
                weight = 0;
            else if (isQuietMood(context.mood))
                weight *= 0.25;
        }
        if (context.lowPower && entry.heavy)
            weight = 0;
        weights[static_cast<std::size_t>(entry.move)] = std::max(0.0, weight);
    }
    return weights;
}

std::optional<Move> Moves::pick(const MoveContext& context, std::span<const Move> recent, double r)
{
    MoveWeights weights = Moves::weights(context);
    if (!recent.empty()) {
        // The newest move is ruled out even if it is the only one with weight, in which case
        // nothing is picked. A move found twice among the later ones is scaled twice, to 0.09.
        weights[static_cast<std::size_t>(recent.front())] = 0;
        for (const Move later : recent.subspan(1))
            weights[static_cast<std::size_t>(later)] *= 0.3;
    }
    double sum = 0;
    for (const double weight : weights)
        sum += weight;
    if (!(sum > 0))
        return std::nullopt;

    // Keeps the draw below the sum even for r = 1. With weights 1, 2, 1 and r = 0.5, c starts at
    // 2, falls to 1 and then to -1, so the second move is picked.
    double c = clampTo(finiteOr(r, 0.0), 0.0, 0.9999) * sum;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        c -= weights[i];
        // The strict comparison matters for r = 0: c stays at 0 across leading moves of weight 0
        // and turns negative only at the first one that may be picked.
        if (c < 0 && weights[i] > 0)
            return static_cast<Move>(i);
    }
    // Rounding left a remainder: the last move that can be picked at all.
    for (std::size_t i = weights.size(); i-- > 0;) {
        if (weights[i] > 0)
            return static_cast<Move>(i);
    }
    return std::nullopt;
}

std::string Moves::family(std::string_view styleId)
{
    std::size_t end = styleId.size();
    // Strips from the end only, so digits inside an id stay. An id made of digits alone gives an
    // empty family.
    while (end > 0 && styleId[end - 1] >= '0' && styleId[end - 1] <= '9')
        --end;
    return std::string(styleId.substr(0, end));
}

std::optional<Move> moveNamed(std::string_view text)
{
    // The character functions accept only values of unsigned char or EOF, so a negative char must
    // be converted first.
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    std::string lowered(text);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Names contain capitals, so they are lowered while comparing; keys are stored in lower case
    // and compared directly. Both \"figure8\" and \"FigureEight\" therefore find the same move.
    const auto lowerEquals = [&lowered](std::string_view name) {
        if (name.size() != lowered.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(name[i])) != lowered[i])
                return false;
        }
        return true;
    };
    // No key or name is empty, so blank text ends up without a match.
    for (const MoveSpec& entry : moveCatalogue) {
        if (entry.key == lowered || lowerEquals(enumName(entry.move)))
            return entry.move;
    }
    return std::nullopt;
}

}
