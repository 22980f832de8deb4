/*
 * Checks how a pet's temper turns into numbers: a weight for a gesture, a lean from feelings and
 * life stage, and the pace of gestures, chains and routines. The tests start from a calm temper
 * and change a few fields, so that an expected factor can be traced back to them.
 */
#include "pet/gestures/temper_bias.h"
#include "pet/mind/temper.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

Temper calmTemper(double energy)
{
    Temper temper;
    temper.energy = energy;
    temper.feelings = Feelings {}; // grown, zest 1, neither wary nor glowing
    return temper;
}

TEST(TemperBias, EnergyAndSparkOnLivelyAndSleepyGestures)
{
    struct Case {
        double energy;
        double spark;
        double lively; // laugh
        double sleepy; // yawn
    };
    // These cases fit a straight line between energy 0.25 and 1.0: 0.625 is the midpoint, and both
    // weights come out at 1.25, midway between 0.5 and 2. Full spark lifts the laugh from 0.5 to 2
    // even at low energy, and leaves the yawn alone.
    const Case cases[] = {
        { 0.25, 0.0, 0.5, 2.0 },
        { 1.0, 0.0, 2.0, 0.5 },
        { 0.25, 1.0, 2.0, 2.0 },
        { 0.625, 0.0, 1.25, 1.25 },
    };
    for (const Case& c : cases) {
        Temper temper = calmTemper(c.energy);
        temper.spark = c.spark;
        EXPECT_NEAR(temperbias::of(EyeGesture::laugh, temper), c.lively, 1e-12) << c.energy;
        EXPECT_NEAR(temperbias::of(EyeGesture::yawn, temper), c.sleepy, 1e-12) << c.energy;
    }
}

TEST(TemperBias, FavouriteMischiefBondAndNeed)
{
    Temper temper = calmTemper(0.625);
    temper.favourite = EyeGesture::wave;
    // The factor follows 1 + score / 6 and stops at 2: 3 gives 1.5, 6 gives 2 and 12 still gives
    // 2.
    for (const auto& [score, factor] : { std::pair { 0.0, 1.0 }, { 3.0, 1.5 }, { 6.0, 2.0 }, { 12.0, 2.0 } }) {
        temper.favouriteScore = score;
        EXPECT_NEAR(temperbias::of(EyeGesture::wave, temper), factor, 1e-12) << score;
    }
    temper.mischief = 1.0;
    EXPECT_NEAR(temperbias::of(EyeGesture::zany, temper), 2.0, 1e-12);
    temper.bond = 0.5;
    EXPECT_NEAR(temperbias::of(EyeGesture::smitten, temper), 1.5, 1e-12);

    // Neediness counts only with a time, and grows with neglect.
    temper.touchedMs = 1'000'000'000'000;
    temper.feelings.cling = 1.0;
    const std::int64_t longAfter = temper.touchedMs + 10LL * 86'400'000;
    // The pleading weight below needs neglect at its full 1.0, which ten days without a touch
    // gives.
    ASSERT_EQ(temper.neglect(longAfter), 1.0);
    EXPECT_NEAR(temperbias::of(EyeGesture::pleading, temper), 1.0, 1e-12);
    EXPECT_NEAR(temperbias::of(EyeGesture::pleading, temper, longAfter), 1.5, 1e-12);
}

TEST(TemperBias, FeelingsLean)
{
    Temper wary = calmTemper(0.625);
    wary.feelings.hurt = 1.0; // wary 1
    // happy is fond and lively: halved once, not twice.
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::happy, wary), 0.5, 1e-12);
    // In the weight from temperbias::of, a calm laugh has 1.25 at this energy, so an exact 0.5
    // here shows that the lean leaves energy out.
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::laugh, wary), 0.5, 1e-12);
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::glanceAway, wary), 2.0, 1e-12);

    Temper glowing = calmTemper(0.625);
    glowing.feelings.warmth = 0.9; // glow 1
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::smitten, glowing), 1.6, 1e-12);
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::grumpy, glowing), 0.625, 1e-12);

    Temper zesty = calmTemper(0.625);
    zesty.feelings.zest = 1.5;
    EXPECT_NEAR(temperbias::feelingsLean(EyeGesture::party, zesty), 1.3, 1e-12);

    struct StageCase {
        LifeStage stage;
        EyeGesture gesture;
        double lean;
    };
    // Stage factors multiply when two apply to one gesture: a young pet's curious gets 1.2 * 1.15
    // = 1.38, an elder's nod 1.4 * 0.8 = 1.12.
    const StageCase stages[] = {
        { LifeStage::newborn, EyeGesture::peek, 1.6 },
        { LifeStage::newborn, EyeGesture::zany, 0.6 },
        { LifeStage::young, EyeGesture::curious, 1.2 * 1.15 },
        { LifeStage::young, EyeGesture::cheeky, 1.3 },
        { LifeStage::grown, EyeGesture::peek, 1.0 },
        { LifeStage::elder, EyeGesture::nod, 1.4 * 0.8 },
        { LifeStage::elder, EyeGesture::smug, 0.8 },
    };
    for (const StageCase& c : stages) {
        Temper temper = calmTemper(0.625);
        temper.feelings.stage = c.stage;
        EXPECT_NEAR(temperbias::feelingsLean(c.gesture, temper), c.lean, 1e-12);
    }
}

TEST(TemperBias, PacingChainingAndRoutines)
{
    Temper tired = calmTemper(0.25);
    Temper fresh = calmTemper(1.0);
    EXPECT_NEAR(temperbias::interval(tired, 10.0), 14.5, 1e-12);
    EXPECT_NEAR(temperbias::interval(fresh, 10.0), 8.0, 1e-12);
    fresh.spark = 1.0;
    fresh.feelings.stage = LifeStage::elder;
    // Spark (0.45) and elder (1.15) multiply the 8 that energy gives, which makes 4.14. They are
    // set only after the check above, so that it measures energy alone.
    EXPECT_NEAR(temperbias::interval(fresh, 10.0), 8.0 * 0.45 * 1.15, 1e-12);
    EXPECT_NEAR(temperbias::chaining(tired, 0.5), 0.075, 1e-12);
    EXPECT_EQ(temperbias::chaining(fresh, 0.9), 1.0);
    EXPECT_NEAR(temperbias::routineChanceFor(calmTemper(0.25)), 0.04, 1e-12);
    EXPECT_NEAR(temperbias::routineChanceFor(calmTemper(1.0)), 0.14, 1e-12);
}

}
}
