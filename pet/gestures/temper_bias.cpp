/*
 * Turns a Temper into the numbers that steer gesture playback: a weight for one gesture, the
 * length of a pause and two chances. The influences are multiplied together, so their order does
 * not matter and a gesture that sits in several sets collects several factors. The blends go
 * through toward, which bounds the amount, so energy outside its usual range cannot push such a
 * factor past its two ends. No state is kept between calls.
 */
#include "pet/gestures/temper_bias.h"

#include "pet/gestures/gesture_sets.h"
#include "pet/mind/temper.h"
#include "toolkit/numbers.h"

#include <algorithm>

namespace pemmo::temperbias {

namespace {

// lerp with the amount clamped to 0..1.
double toward(double a, double b, double t)
{
    // A non-finite amount counts as 0 and so gives a; toward(1.0, 2.0, 0.3) gives 1.3.
    return a + (b - a) * clampTo(finiteOr(t, 0.0), 0.0, 1.0);
}

// The energy above its floor of 0.25, as 0..1.
double energyAboveFloor(const Temper& temper)
{
    // Energy 0.625 gives 0.5. Below 0.25 the result is negative, so callers clamp it, by toward or
    // directly.
    return (temper.energy - 0.25) / 0.75;
}

}

double feelingsLean(EyeGesture gesture, const Temper& temper)
{
    const Feelings& feelings = temper.feelings;
    const double w = feelings.wary();
    const double g = feelings.glow();
    double result = 1.0;
    if (w > 0.0) {
        if (aloofGestures.contains(gesture))
            result *= toward(1.0, 2.0, w);
        // The else-if halves a gesture that is both fond and lively only once.
        if (fondGestures.contains(gesture))
            result *= toward(1.0, 0.5, w);
        else if (livelyGestures.contains(gesture))
            result *= toward(1.0, 0.5, w);
    }
    if (g > 0.0) {
        if (fondGestures.contains(gesture))
            result *= toward(1.0, 1.6, g);
        // 0.625 is 1 / 1.6, so glow holds aloof gestures back exactly as strongly as it favours
        // fond ones.
        if (aloofGestures.contains(gesture))
            result *= toward(1.0, 0.625, g);
    }
    // Zest 1.0 is neutral: 1.5 gives a factor of 1.3 and 0.5 gives 0.7.
    if (livelyGestures.contains(gesture))
        result *= 1.0 + 0.6 * (feelings.zest - 1.0);
    switch (feelings.stage) {
    case LifeStage::newborn:
        if (curiousGestures.contains(gesture))
            result *= 1.6;
        if (mischiefGestures.contains(gesture))
            result *= 0.6;
        break;
    case LifeStage::young:
        if (curiousGestures.contains(gesture))
            result *= 1.2;
        if (mischiefGestures.contains(gesture))
            result *= 1.3;
        if (livelyGestures.contains(gesture))
            result *= 1.15;
        break;
    case LifeStage::grown:
        break;
    case LifeStage::elder:
        if (calmGestures.contains(gesture))
            result *= 1.4;
        if (livelyGestures.contains(gesture))
            result *= 0.8;
        if (mischiefGestures.contains(gesture))
            result *= 0.8;
        break;
    }
    return result;
}

double of(EyeGesture gesture, const Temper& temper, std::int64_t nowMs)
{
    const double e = energyAboveFloor(temper);
    double factor = 1.0;
    // The higher of energy and spark decides, so a tired pet with a high spark stays lively:
    // energy share 0.2 and spark 0.8 give 1.7.
    if (livelyGestures.contains(gesture))
        factor *= toward(0.5, 2.0, std::max(e, temper.spark));
    if (sleepyGestures.contains(gesture))
        factor *= toward(2.0, 0.5, e);
    if (mischiefGestures.contains(gesture))
        factor *= toward(1.0, 2.0, temper.mischief);
    if (fondGestures.contains(gesture))
        factor *= toward(1.0, 2.0, temper.bond);
    // Cling sets the ceiling and neglect how far towards it: cling 1 and neglect 0.5 give 1.25.
    if (nowMs != 0 && needyGestures.contains(gesture))
        factor *= toward(1.0, 1.0 + 0.5 * temper.feelings.cling, temper.neglect(nowMs));
    // A score of 3 gives 1.5; from 6 on the factor stays at 2.
    if (temper.favourite && *temper.favourite == gesture)
        factor *= toward(1.0, 2.0, temper.favouriteScore / 6.0);
    factor *= feelingsLean(gesture, temper);
    // A non-finite product falls back to the neutral 1, and a negative one, which a zest far below
    // 0 would give, becomes 0.
    return std::max(finiteOr(factor, 1.0), 0.0);
}

double interval(const Temper& temper, double baseSeconds)
{
    const double e = energyAboveFloor(temper);
    const LifeStage stage = temper.feelings.stage;
    const double stageFactor = stage == LifeStage::newborn ? 0.9 : stage == LifeStage::elder ? 1.15 : 1.0;
    // Energy and spark shorten the pause, wariness lengthens it. With base 10, full energy, no
    // spark, no wariness and a newborn: 10 * 0.8 * 0.9 = 7.2 seconds.
    return baseSeconds * toward(1.45, 0.8, e) * toward(1.0, 0.45, temper.spark)
        * toward(1.0, 1.3, temper.feelings.wary()) * stageFactor;
}

double chaining(const Temper& temper, double baseChance)
{
    const double e = energyAboveFloor(temper);
    // The product can pass 1, hence the clamp: 0.5 * 1.35 * 2.2 is 1.485 at full energy and spark.
    return clampTo(baseChance * toward(0.15, 1.35, e) * toward(1.0, 2.2, temper.spark)
            * toward(1.0, 0.5, temper.feelings.wary()),
        0.0, 1.0);
}

double routineChanceFor(const Temper& temper)
{
    // The inner clamp stands in for toward, which is not used here; without it low energy would
    // take the chance below 0.04.
    return clampTo((clampTo(energyAboveFloor(temper), 0.0, 1.0) + 0.4) * 0.1, 0.0, 1.0);
}

}
