/*
 * Checks the random eye motion and blinking of EyeLife, and the ParkMiller generator whose rolls
 * drive it. Each EyeLife test fixes a seed, feeds step() one frame of inputs at a time and reads
 * back the gesture it may return, the eye offsets and the blink timers. Because a seed settles the
 * whole run, results can be compared exactly, even against rolls drawn by hand from a second
 * generator. The last two tests cover the forecasts, dueInS() and ahead(), by comparing them with
 * real stepping.
 */
#include "pet/face/eye_life.h"

#include "pet/core/mood_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace pemmo {
namespace {

// Loops bounded by 30 * n therefore cover n seconds of simulated time.
constexpr double frameS = 1.0 / 30;

// The blink factor and speed come from the mood's own profile, so a test varies just the mood, the
// frame time and the blink settings.
EyeLifeInputs inputsFor(EyeMood mood, double dt, double blinkMin = 2, double blinkMax = 6)
{
    const MoodProfile& profile = MoodProfile::of(mood);
    return { .mood = mood,
        .dtS = dt,
        .blinkMaxS = blinkMax,
        .blinkMinS = blinkMin,
        .blinkFactor = profile.blinkFactor,
        .speed = profile.speed };
}

// The state is the seed's magnitude modulo 2147483645, plus 1, which keeps it within 1 to
// 2147483645. For example -5 gives 5 + 1 = 6, and 2147483645 wraps to 0 + 1 = 1. Zero must stay
// out of reach, since a multiplicative generator would repeat it forever. The smallest 64-bit
// value is listed because its magnitude doesn't fit in the signed type.
TEST(ParkMiller, SeedsFoldIntoTheStateRange)
{
    struct Case {
        std::int64_t seed;
        std::int64_t state;
    };
    const Case cases[] = {
        { 0, 1 },
        { 1, 2 },
        { -5, 6 },
        { 2147483644, 2147483645 },
        { 2147483645, 1 },
        { -2147483645, 1 },
        { std::numeric_limits<std::int64_t>::min(), 19 }, // 2^63 mod 2147483645 + 1
        { 12344, 12345 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParkMiller(c.seed).state(), c.state) << c.seed;
}

TEST(ParkMiller, FollowsTheMinimalStandardSequence)
{
    // Seed 0 folds to state 1, so the first roll is the bare multiplier over the modulus. The loop
    // starts at 1 because that roll already counts as the first of the 10000.
    ParkMiller fromOne(0);
    EXPECT_DOUBLE_EQ(fromOne.next(), 48271.0 / 2147483647.0);
    for (int i = 1; i < 10000; ++i)
        fromOne.next();
    // The published check value of the 48271 multiplier after 10000 steps from state 1.
    EXPECT_EQ(fromOne.state(), 399268537);

    // Seed 12345 starts from state 12346, and 12346 * 48271 = 595953766 is still below the
    // modulus, so the first expected state is the plain product.
    ParkMiller seeded(12345);
    const std::int64_t expected[] = { 595953766, 1740787021, 642667228 };
    for (const std::int64_t state : expected) {
        const double roll = seeded.next();
        EXPECT_EQ(seeded.state(), state);
        EXPECT_DOUBLE_EQ(roll, static_cast<double>(state) / 2147483647.0);
    }
}

TEST(EyeLife, TheSameSeedRepeatsTheSameMotions)
{
    struct Frame {
        double lx, ly, rx, ry;
        std::optional<EyeGesture> blink;
        bool operator==(const Frame&) const = default;
    };
    // Each mood lasts 600 of the 3000 frames, asleep being frames 1800 to 2399, and every seventh
    // frame is longer, so the repeat must hold across mood changes and uneven frame times.
    const EyeMood moods[] = { EyeMood::alert, EyeMood::excited, EyeMood::groggy, EyeMood::asleep, EyeMood::relaxed };
    const auto run = [&](std::int64_t seed) {
        EyeLife life(seed);
        std::vector<Frame> frames;
        for (int i = 0; i < 3000; ++i) {
            const double dt = (i % 7 == 0) ? 0.05 : frameS;
            const auto blink = life.step(inputsFor(moods[(i / 600) % 5], dt));
            frames.push_back({ life.leftX(), life.leftY(), life.rightX(), life.rightY(), blink });
        }
        return frames;
    };
    const std::vector<Frame> first = run(987654);
    // Frames compare member by member with no tolerance: a second run from the same seed has to
    // match to the last bit, while the neighbouring seed has to differ somewhere.
    EXPECT_EQ(first, run(987654));
    EXPECT_NE(first, run(987655));

    for (const Frame& f : first) {
        // A jump with its overshoot and drift stays well inside the eye.
        EXPECT_LT(std::hypot(f.lx, f.ly), 0.45);
        EXPECT_LT(std::hypot(f.rx, f.ry), 0.45);
    }
}

TEST(EyeLife, FirstSaccadeTakesItsRollsInOrder)
{
    const std::int64_t seed = 4242;
    EyeLife life(seed);
    // 0.4 s in, the first saccade is due; the next frame carries it past its settle.
    EXPECT_FALSE(life.step(inputsFor(EyeMood::alert, 0.4)));
    // This step starts nothing new, so no rolls beyond those of the one saccade are spent and the
    // offsets rest on its target.
    EXPECT_FALSE(life.step(inputsFor(EyeMood::alert, 0.2)));

    // Replays the saccade by hand; one roll per use, in this order: size class, angle, size, then
    // jitter for left x, left y, right x and right y. Changing the order in EyeLife would alter
    // every motion that follows from a seed.
    ParkMiller rolls(seed);
    const double r = rolls.next();
    const double angle = 2 * std::numbers::pi * rolls.next();
    // Both branches take exactly one roll, so the jitter rolls line up either way. A roll below
    // 0.15 gives a large jump of 0.232 to 0.34; the others stay within 0.16.
    const double a = r < 0.15 ? 0.16 + 0.18 * (0.4 + 0.6 * rolls.next()) : 0.16 * std::sqrt(rolls.next());
    const double lx = a * std::cos(angle) + (rolls.next() - 0.5) * 0.03;
    const double ly = 0.7 * a * std::sin(angle) + (rolls.next() - 0.5) * 0.03;
    const double rx = a * std::cos(angle) + (rolls.next() - 0.5) * 0.03;
    const double ry = 0.7 * a * std::sin(angle) + (rolls.next() - 0.5) * 0.03;
    EXPECT_DOUBLE_EQ(life.leftX(), lx);
    EXPECT_DOUBLE_EQ(life.leftY(), ly);
    EXPECT_DOUBLE_EQ(life.rightX(), rx);
    EXPECT_DOUBLE_EQ(life.rightY(), ry);
}

TEST(EyeLife, BlinkGapsFollowTheSettingsAndTheMood)
{
    struct Case {
        EyeMood mood;
        double blinkMin;
        double blinkMax;
    };
    const Case cases[] = {
        { EyeMood::alert, 2, 6 },
        { EyeMood::excited, 2, 6 },
        { EyeMood::groggy, 2, 6 },
        { EyeMood::spooked, 1, 1 }, // equal settings still leave a spread of .1 s
        { EyeMood::gloomy, 3, 3 },
        { EyeMood::dreamy, 4, 2 }, // inverted settings: the spread is still .1 s
        { EyeMood::cold, 1, 100 }, // the spread is capped at 30 s
    };
    for (const Case& c : cases) {
        const double factor = MoodProfile::of(c.mood).blinkFactor;
        // Gaps must lie between blinkMin and blinkMin + 2 * spread, both times the mood's factor.
        // Settings 2 and 6 give a spread of 4 and so 2 to 10; 4 and 2 give 4 to 4.2; 1 and 100
        // give 1 to 61.
        const double spread = std::clamp(c.blinkMax - c.blinkMin, 0.1, 30.0);
        EyeLife life(77);
        int blinks = 0;
        for (int i = 0; i < 30 * 120; ++i) {
            if (!life.step(inputsFor(c.mood, frameS, c.blinkMin, c.blinkMax)))
                continue;
            ++blinks;
            // On the frame that returns a blink the timer has just restarted and the next gap is
            // already drawn, so this is the moment to check its bounds.
            EXPECT_EQ(life.sinceBlinkS(), 0.0);
            EXPECT_GE(life.nextBlinkS(), c.blinkMin * factor) << static_cast<int>(c.mood);
            EXPECT_LE(life.nextBlinkS(), (c.blinkMin + 2 * spread) * factor) << static_cast<int>(c.mood);
        }
        EXPECT_GT(blinks, 0) << static_cast<int>(c.mood);
    }
}

TEST(EyeLife, BlinkKindsLeanWithTheMood)
{
    const auto countKinds = [](EyeMood mood) {
        std::array<int, 3> counts {}; // blink, doubleBlink, slowBlink
        EyeLife life(31337);
        for (int i = 0; i < 30 * 1200; ++i) {
            // The gesture's numeric value picks the slot, so the three blink kinds must keep the
            // values 0 to 2 in the order of the array.
            if (const auto blink = life.step(inputsFor(mood, frameS, 0.5, 1.5)))
                ++counts[static_cast<std::size_t>(*blink)];
        }
        return counts;
    };
    const auto excited = countKinds(EyeMood::excited);
    EXPECT_EQ(excited[2], 0); // an excited pet never blinks slowly
    EXPECT_GT(excited[1], excited[0] / 5);
    const auto groggy = countKinds(EyeMood::groggy);
    EXPECT_GT(groggy[2], groggy[0]); // a groggy one mostly does
    const auto alert = countKinds(EyeMood::alert);
    EXPECT_GT(alert[0], alert[1] + alert[2]);
}

TEST(EyeLife, AsleepFreezesEverything)
{
    EyeLife life(5);
    // Twenty frames are about 0.67 s, past the first saccade at 0.4 s, so the eyes have already
    // moved when sleep begins.
    for (int i = 0; i < 20; ++i)
        life.step(inputsFor(EyeMood::alert, frameS));
    const double lx = life.leftX();
    const double ry = life.rightY();
    const double nextBlink = life.nextBlinkS();
    const double since = life.sinceBlinkS();
    // A minute is far longer than the pending blink gap, so a timer still running in sleep would
    // show up as a blink.
    for (int i = 0; i < 30 * 60; ++i)
        EXPECT_FALSE(life.step(inputsFor(EyeMood::asleep, frameS)));
    EXPECT_EQ(life.leftX(), lx);
    EXPECT_EQ(life.rightY(), ry);
    EXPECT_EQ(life.nextBlinkS(), nextBlink);
    EXPECT_EQ(life.sinceBlinkS(), since);
}

TEST(EyeLife, BadFrameTimesCountAsNone)
{
    EyeLife life(9);
    // One EyeLife takes all three values in turn, so the timers must still stand at their starting
    // values, 2.5 and 0, after the last.
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0 };
    for (const double dt : bad) {
        EXPECT_FALSE(life.step(inputsFor(EyeMood::alert, dt)));
        EXPECT_EQ(life.nextBlinkS(), 2.5);
        EXPECT_EQ(life.sinceBlinkS(), 0.0);
        EXPECT_TRUE(std::isfinite(life.leftX()));
    }
}

TEST(EyeLife, NoSaccadeBlinkWithinASecondOfTheLast)
{
    // With long blink gaps every blink after the first timed one rides on a saccade.
    EyeLife life(2024);
    std::vector<double> times;
    double now = 0;
    for (int i = 0; i < 30 * 60; ++i) {
        now += frameS;
        if (life.step(inputsFor(EyeMood::alert, frameS, 80, 80)))
            times.push_back(now);
    }
    // Without enough blinks the loop below would compare little or nothing and still pass.
    ASSERT_GE(times.size(), 3u);
    // The slack of 1e-9 covers the rounding from summing frame times.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 1.0 - 1e-9);
}

// A face stepped only when its eye life says a change is due blinks as one stepped every
// moment: the same blinks at the same times, in far fewer steps; and so does one whose owner
// looks at the offsets ahead, which is told neither of the motions' ends nor of the drifts.
TEST(EyeLife, SteppedWhenAChangeIsDueItBlinksTheSame)
{
    struct Blink {
        double atS;
        EyeGesture kind;
    };
    const double lengthS = 30;
    const auto record = [&](std::optional<double> least, int& steps) {
        EyeLife life(77);
        std::vector<Blink> blinks;
        double now = 0;
        steps = 0;
        while (now < lengthS) {
            // With no least value the face is stepped in fixed slices of 1/8192 s, a power of two,
            // so the times add up without rounding. Otherwise each step is as long as dueInS()
            // allows, and the loop ends once those waits reach 30 s.
            const double dt = least ? life.dueInS(EyeMood::alert, *least) : 1.0 / 8192;
            EXPECT_TRUE(std::isfinite(dt));
            now += dt;
            ++steps;
            if (const std::optional<EyeGesture> blink = life.step(inputsFor(EyeMood::alert, dt)))
                blinks.push_back({ now, *blink });
        }
        return blinks;
    };
    int fineSteps = 0;
    const std::vector<Blink> fine = record(std::nullopt, fineSteps);
    ASSERT_GE(fine.size(), 5u);
    int allSteps = 0;
    // The order matters: the 0.0 run leaves its step count in allSteps, which the 0.05 run must
    // then undercut.
    for (const double least : { 0.0, 0.05 }) {
        int dueSteps = 0;
        const std::vector<Blink> due = record(least, dueSteps);
        ASSERT_EQ(due.size(), fine.size()) << least;
        for (std::size_t i = 0; i < fine.size(); ++i) {
            EXPECT_EQ(due[i].kind, fine[i].kind) << least << " " << i;
            EXPECT_NEAR(due[i].atS, fine[i].atS, 0.02) << least << " " << i;
        }
        EXPECT_LT(dueSteps, static_cast<int>(lengthS * 12)) << "stepped more often than its changes";
        if (least > 0) {
            EXPECT_LT(dueSteps, allSteps) << "told of what its owner sees coming";
        }
        allSteps = dueSteps;
    }

    EXPECT_EQ(EyeLife(77).dueInS(EyeMood::asleep), std::numeric_limits<double>::infinity())
        << "an asleep face stands still";
}


// The offsets ahead are those that stepping there gives while nothing new starts: a saccade
// and a drift under way move on.
TEST(EyeLife, TheOffsetsAheadAreWhereTheMotionUnderWayGoes)
{
    EyeLife life(4242);
    // 0.4 s in, the first saccade starts.
    (void)life.step(inputsFor(EyeMood::alert, 0.4));
    for (const double laterS : { 0.0, 0.01, 0.03, 0.06, 0.1 }) {
        // Stepping a copy keeps the original at 0.4 s, so each later time is measured from the
        // same start.
        EyeLife stepped = life;
        (void)stepped.step(inputsFor(EyeMood::alert, laterS));
        const std::array<double, 4> ahead = life.ahead(laterS);
        EXPECT_DOUBLE_EQ(ahead[0], stepped.leftX()) << laterS;
        EXPECT_DOUBLE_EQ(ahead[1], stepped.leftY()) << laterS;
        EXPECT_DOUBLE_EQ(ahead[2], stepped.rightX()) << laterS;
        EXPECT_DOUBLE_EQ(ahead[3], stepped.rightY()) << laterS;
    }
}

}
}
