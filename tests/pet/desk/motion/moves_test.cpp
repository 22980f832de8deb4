/*
 * Checks how the pet chooses its next move. A MoveContext describes style, family, temperament,
 * mood and energy; Moves::weights turns it into one weight per move by scaling the catalogue's
 * base weights, and Moves::pick draws from those weights with a number from 0 to 1 while holding
 * back recent moves. Weight arrays are indexed by the Move value, which works because the
 * catalogue is in the same order. Most weight tests compare against a neutral context, so they
 * check factors and not tuned base values.
 */
#include "pet/desk/motion/moves.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <vector>

namespace pemmo {
namespace {

double weightOf(const MoveWeights& weights, Move move)
{
    return weights[static_cast<std::size_t>(move)];
}

// The neutral baseline: fully awake, with a temperament that brings no factor of its own. Tests
// change one thing in it and compare the ratio.
MoveContext awake(MotionStyle style = MotionStyle::walk)
{
    MoveContext context;
    context.style = style;
    context.family = "blob";
    context.temperament = "steady";
    context.wake = 1;
    return context;
}

TEST(MoveCatalogue, TwentyMovesInOrderWithUniqueKeys)
{
    ASSERT_EQ(moveCatalogue.size(), 20u);
    std::set<std::string_view> keys;
    int calmCount = 0;
    std::vector<Move> heavy;
    for (std::size_t i = 0; i < moveCatalogue.size(); ++i) {
        // Weight arrays, moveSpec and the picking order rely on position and enum value being
        // equal. Inserting a move in the middle of one list alone would break them.
        EXPECT_EQ(static_cast<std::size_t>(moveCatalogue[i].move), i);
        keys.insert(moveCatalogue[i].key);
        calmCount += moveCatalogue[i].kind == MoveKind::calm ? 1 : 0;
        if (moveCatalogue[i].heavy)
            heavy.push_back(moveCatalogue[i].move);
    }
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_EQ(calmCount, 7);
    EXPECT_EQ(heavy, (std::vector { Move::figureEight, Move::wallClimb, Move::balloon, Move::ledgePeek, Move::zoomies }));
    // Keys can differ from the enum names, as here and for bounce, so a key can't be derived from
    // the name.
    EXPECT_EQ(moveSpec(Move::figureEight).key, "figure8");
    EXPECT_EQ(moveSpec(Move::bounceDown).key, "bounce");
    // One base weight per motion style; the first belongs to walking.
    EXPECT_EQ(moveSpec(Move::zoomies).weights, (std::array { 0.7, 0.7, 0.8, 0.5 }));
    EXPECT_EQ(enumText(Move::chaseTail), "Move.chaseTail");
    EXPECT_EQ(enumText(MoveKind::wild), "MoveKind.wild");
}

TEST(MoveWeights, SoftHopPetThatIsFriendlyAndRelaxed)
{
    // Built by hand instead of through awake(), so wake keeps its default here. The expected
    // numbers are the products of the style, family, temperament and mood factors together.
    MoveContext context;
    context.style = MotionStyle::hop;
    context.family = Moves::family("mochi3");
    context.temperament = "friendly";
    context.mood = EyeMood::relaxed;
    const MoveWeights weights = Moves::weights(context);
    EXPECT_DOUBLE_EQ(weightOf(weights, Move::inchworm), 1.5);
    EXPECT_DOUBLE_EQ(weightOf(weights, Move::skip), 0.525);
    EXPECT_DOUBLE_EQ(weightOf(weights, Move::bounceDown), 0.91);
}

TEST(MoveWeights, TemperamentSparkMischiefAndWakefulness)
{
    struct Case {
        const char* temperament;
        Move move;
        double factor;
    };
    const Case cases[] = {
        { "playful", Move::zoomies, 2 },
        { "playful", Move::chaseTail, 1.5 },
        { "curious", Move::ledgePeek, 2 },
        { "sleepy", Move::dash, 0.3 },
        { "sleepy", Move::balloon, 1.5 },
        { "dreamy", Move::tiptoe, 1.8 },
        { "proud", Move::cartwheel, 0.6 },
        { "calm", Move::wobble, 1.3 },
        { "someone else", Move::zoomies, 1 },
    };
    const MoveWeights plain = Moves::weights(awake());
    for (const Case& c : cases) {
        MoveContext context = awake();
        context.temperament = c.temperament;
        EXPECT_NEAR(weightOf(Moves::weights(context), c.move), weightOf(plain, c.move) * c.factor, 1e-12)
            << c.temperament << " " << enumName(c.move);
    }

    // Spark and mischief act together here: zoomies gains a factor of 3, while dash and stalk gain
    // 2.
    MoveContext stirred = awake();
    stirred.spark = 0.5;
    stirred.mischief = 1;
    const MoveWeights weights = Moves::weights(stirred);
    EXPECT_NEAR(weightOf(weights, Move::zoomies), weightOf(plain, Move::zoomies) * 3, 1e-12);
    EXPECT_NEAR(weightOf(weights, Move::dash), weightOf(plain, Move::dash) * 2, 1e-12);
    EXPECT_NEAR(weightOf(weights, Move::stalk), weightOf(plain, Move::stalk) * 2, 1e-12);

    // Dash has a base weight of 1 for a walking pet. Being fully drowsy cuts it to 0.3, and an
    // excited mood then doubles that to 0.6, so the factors multiply and neither replaces the
    // other.
    MoveContext drowsy = awake();
    drowsy.wake = 0;
    EXPECT_NEAR(weightOf(Moves::weights(drowsy), Move::dash), 1.0 * 0.3, 1e-12);
    drowsy.mood = EyeMood::excited;
    EXPECT_NEAR(weightOf(Moves::weights(drowsy), Move::dash), 1.0 * 0.3 * 2, 1e-12);
}

TEST(MoveWeights, SpookedCalmAndLowPower)
{
    const MoveWeights plain = Moves::weights(awake());
    MoveContext spooked = awake();
    spooked.mood = EyeMood::spooked;
    const MoveWeights fright = Moves::weights(spooked);
    EXPECT_NEAR(weightOf(fright, Move::tiptoe), weightOf(plain, Move::tiptoe) * 3, 1e-12);
    EXPECT_NEAR(weightOf(fright, Move::scurry), weightOf(plain, Move::scurry) * 2, 1e-12);
    // Fright favours sneaking and scurrying away, and leaves these playful bursts a fifth of their
    // weight. They stay possible, unlike moves ruled out with a weight of 0.
    for (const Move wild : { Move::chaseTail, Move::dash, Move::cartwheel, Move::zoomies })
        EXPECT_NEAR(weightOf(fright, wild), weightOf(plain, wild) * 0.2, 1e-12);

    MoveContext quiet = awake();
    quiet.calm = true;
    const MoveWeights calmWeights = Moves::weights(quiet);
    MoveContext flat = awake();
    flat.lowPower = true;
    const MoveWeights lowWeights = Moves::weights(flat);
    for (const MoveSpec& entry : moveCatalogue) {
        // Compares two truths, so it works both ways: a calm move that walking allows must keep
        // some weight, and everything else must have none.
        EXPECT_EQ(weightOf(calmWeights, entry.move) > 0, entry.kind == MoveKind::calm && entry.weights[0] > 0)
            << enumName(entry.move);
        if (entry.heavy) {
            EXPECT_EQ(weightOf(lowWeights, entry.move), 0) << enumName(entry.move);
        }
    }
}

// A weight of 0 is a firm ban, as the draw gives such a move no share. Gliding and floating pets
// lose the moves that need the ground, while walking and hopping pets lose the balloon.
TEST(MoveWeights, StylesRuleOutMovesTheyCannotDo)
{
    for (const MotionStyle style : { MotionStyle::glide, MotionStyle::floating }) {
        const MoveWeights weights = Moves::weights(awake(style));
        for (const Move move : { Move::skip, Move::inchworm, Move::wobble, Move::scoot })
            EXPECT_EQ(weightOf(weights, move), 0);
    }
    for (const MotionStyle style : { MotionStyle::walk, MotionStyle::hop })
        EXPECT_EQ(weightOf(Moves::weights(awake(style)), Move::balloon), 0);
}

// NaN, infinity and a negative number must not reach the weights: a single NaN would spoil the sum
// that a draw is based on.
TEST(MoveWeights, BadNumbersCountAsNothing)
{
    MoveContext context = awake();
    context.wake = std::numeric_limits<double>::quiet_NaN();
    context.spark = std::numeric_limits<double>::infinity();
    context.mischief = -5;
    for (const double weight : Moves::weights(context)) {
        EXPECT_TRUE(std::isfinite(weight));
        EXPECT_GE(weight, 0);
    }
}

// The first entry of the recent list is left out completely, and the second stays in with 0.3 of
// its weight. The draws vary the random number to show that no value brings the first one back.
TEST(MovePick, RecentMovesAreAvoidedOrDamped)
{
    const MoveContext context = awake();
    Random random(11);
    for (int i = 0; i < 500; ++i) {
        const std::array onlyScurry { Move::scurry };
        EXPECT_NE(Moves::pick(context, onlyScurry, random.nextDouble()), Move::scurry);
        const std::array twoRecent { Move::twirl, Move::scurry };
        EXPECT_NE(Moves::pick(context, twoRecent, random.nextDouble()), Move::twirl);
    }
    // With twirl out, scurry keeps 0.3 of its weight: r just past its share picks the next move.
    MoveWeights weights = Moves::weights(context);
    weights[static_cast<std::size_t>(Move::twirl)] = 0;
    weights[static_cast<std::size_t>(Move::scurry)] *= 0.3;
    double sum = 0;
    for (const double w : weights)
        sum += w;
    // Scurry is move 0, so its share of the total starts at a random number of 0. Shares follow in
    // catalogue order, which makes figureEight the neighbour just past it once twirl has none.
    const double scurryShare = weights[0] / sum;
    const std::array twoRecent { Move::twirl, Move::scurry };
    EXPECT_EQ(Moves::pick(context, twoRecent, scurryShare * 0.99), Move::scurry);
    EXPECT_EQ(Moves::pick(context, twoRecent, scurryShare * 1.01), Move::figureEight);
}

TEST(MovePick, EndsOfTheRandomRange)
{
    MoveContext glider = awake(MotionStyle::glide);
    glider.lowPower = true;
    glider.calm = true;
    // Calm, light and able to glide: tiptoe is the first with any weight, lookBack the last.
    EXPECT_EQ(Moves::pick(glider, {}, 0), Move::tiptoe);
    // NaN is treated as 0, and 1 as the very end of the last share, so neither leaves the draw
    // without a result.
    EXPECT_EQ(Moves::pick(glider, {}, std::numeric_limits<double>::quiet_NaN()), Move::tiptoe);
    EXPECT_EQ(Moves::pick(glider, {}, 1), Moves::pick(glider, {}, 0.9999));
    EXPECT_EQ(Moves::pick(glider, {}, 1), Move::lookBack);
    const std::array lastTried { Move::tiptoe };
    // With tiptoe excluded, even 0 lands on lookBack, which shows that these two are the last
    // moves left in this narrow context.
    EXPECT_EQ(Moves::pick(glider, lastTried, 0), Move::lookBack);
}

TEST(MovePick, SeededDrawsFollowTheWeights)
{
    const MoveContext context = awake(MotionStyle::hop);
    const MoveWeights weights = Moves::weights(context);
    double sum = 0;
    for (const double w : weights)
        sum += w;
    // Counts how often each move is drawn, to be compared with its share of the total weight.
    // Moves of weight 0 are included and must stay at about 0.
    std::array<int, moveCount> counts {};
    Random random(2024);
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const std::optional<Move> move = Moves::pick(context, {}, random.nextDouble());
        ASSERT_TRUE(move.has_value());
        ++counts[static_cast<std::size_t>(*move)];
    }
    // With 20000 draws the random spread of a share is at most about 0.0035, so 0.015 leaves ample
    // margin, and the fixed seed repeats the same sequence.
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_NEAR(counts[i] / double(draws), weights[i] / sum, 0.015) << enumName(static_cast<Move>(i));
}

TEST(MoveText, FamilyAndNamed)
{
    // Digits are removed from the end alone: b2b keeps the one inside it, and a name made of
    // digits becomes empty.
    EXPECT_EQ(Moves::family("marmalade4"), "marmalade");
    EXPECT_EQ(Moves::family("dino2"), "dino");
    EXPECT_EQ(Moves::family("b2b"), "b2b");
    EXPECT_EQ(Moves::family("42"), "");

    struct Case {
        const char* text;
        std::optional<Move> move;
    };
    // Both the key and the enum name are accepted. Surrounding spaces, case and underscores don't
    // matter, but a space inside the name does, so "chase tail" is refused.
    const Case cases[] = {
        { "  Figure8 ", Move::figureEight },
        { "chasetail", Move::chaseTail },
        { "chase_tail", Move::chaseTail },
        { "chase tail", std::nullopt },
        { "bounce", Move::bounceDown },
        { "BounceDown", Move::bounceDown },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveNamed(c.text), c.move) << c.text;
}

}
}
