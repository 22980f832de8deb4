/*
 * Checks how a sleeping pet's dreams are chosen and played out. Feelings of the day or a temper
 * become DreamInputs, the inputs give each kind a weight, a draw walks those weights to a kind,
 * and further draws turn that kind's recipe into an episode of gestures with gaps between them.
 * Randomness comes in from outside, so the tests script it with a small class or seed a generator
 * and get the same result on each run. The order in which an episode takes its draws is therefore
 * part of what is fixed here.
 */
#include "pet/mind/dreams.h"

#include "pet/mind/pet_memory.h"
#include "pet/mind/temper.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <set>

namespace pemmo {
namespace {

// Draws in the order the test lists them; 0.5 once the list runs out.
class Script {
public:
    explicit Script(std::vector<double> draws)
        : m_draws(std::move(draws))
    {
    }
    // The callback holds a pointer to this Script, so copies of the callback share one position
    // and the Script has to outlive them and stay where it is.
    dreams::NextDraw next()
    {
        return [this] { return m_index < m_draws.size() ? m_draws[m_index++] : 0.5; };
    }
    // Counts only draws taken from the list; the 0.5s handed out afterwards leave it unchanged.
    std::size_t used() const { return m_index; }

private:
    std::vector<double> m_draws;
    std::size_t m_index = 0;
};

// Indexed by the numeric value of DreamKind, so reordering the enum means reordering these. The
// entries add up to 7.83, the total that the pick test divides by.
constexpr std::array<double, dreamKindCount> restingWeights { 0.6, 0.15, 0.55, 0.08, 1.9, 0.5, 0.3, 0.9, 2.0, 0.25,
    0.1, 0.5 };

TEST(Dreams, WeightsOfAnUntouchedTiredPet)
{
    const DreamInputs zero {};
    for (int k = 0; k < dreamKindCount; ++k) {
        const auto kind = static_cast<DreamKind>(k);
        EXPECT_NEAR(dreams::dreamWeight(kind, zero), restingWeights[static_cast<std::size_t>(k)], 1e-12)
            << enumName(kind);
    }
    // Inputs are read clamped; no weight goes below 0.02.
    const DreamInputs wild { .bond = 5, .strain = 9, .fun = -3, .energy = 2, .mischief = -1, .neglect = 7 };
    const DreamInputs clamped { .bond = 1, .strain = 1, .fun = 0, .energy = 1, .mischief = 0, .neglect = 1 };
    for (int k = 0; k < dreamKindCount; ++k) {
        const auto kind = static_cast<DreamKind>(k);
        EXPECT_DOUBLE_EQ(dreams::dreamWeight(kind, wild), dreams::dreamWeight(kind, clamped));
    }
    // Full strain takes 0.5 off happy's resting 0.6, which leaves it at 0.1, still above the
    // floor.
    EXPECT_DOUBLE_EQ(dreams::dreamWeight(DreamKind::happy, { .strain = 1 }), 0.6 - 0.5);
    // A bond of -2 reads as 0, so it cannot pull the weight below its resting value.
    EXPECT_DOUBLE_EQ(dreams::dreamWeight(DreamKind::cuddle, { .bond = -2 }), 0.1);
}

TEST(Dreams, PickWalksTheKindsInOrder)
{
    const DreamInputs zero {};
    const double total = 7.83;
    struct Case {
        double r;
        DreamKind kind;
    };
    // The running sums decide: happy ends at 0.6, sad at 0.75, snoring at 3.28, sleepTalk at 3.78
    // and deep at 6.98. So 3.2 is still snoring while 3.3 is already sleepTalk. Draws below 0 land
    // on the first kind, draws of 1 and above on the last.
    for (const Case c : { Case { 0, DreamKind::happy }, Case { -1, DreamKind::happy },
             Case { 0.59 / total, DreamKind::happy }, Case { 0.61 / total, DreamKind::sad },
             Case { 3.2 / total, DreamKind::snoring }, Case { 3.3 / total, DreamKind::sleepTalk },
             Case { 6.9 / total, DreamKind::deep },
             Case { 1, DreamKind::restless }, Case { 3, DreamKind::restless } })
        EXPECT_EQ(dreams::pickDream(zero, c.r), c.kind) << c.r;
    // The kind dreamt last weighs 0.3 of itself: 0.18 for happy out of 7.41.
    EXPECT_EQ(dreams::pickDream(zero, 0.17 / 7.41, DreamKind::happy), DreamKind::happy);
    EXPECT_EQ(dreams::pickDream(zero, 0.19 / 7.41, DreamKind::happy), DreamKind::sad);

    // A loving, playful pet dreams happily far more often than an untouched one.
    Random random(5);
    const DreamInputs loved { .bond = 1, .fun = 1, .energy = 1 };
    int happyLoved = 0, happyAlone = 0;
    // An untouched pet should come out happy in about 0.6 / 7.83 of the draws, some 153 of 2000.
    // Both picks draw in turn from one generator with a fixed seed, so a change in how many
    // numbers are taken changes both counts.
    for (int i = 0; i < 2000; ++i) {
        happyLoved += dreams::pickDream(loved, random.nextDouble()) == DreamKind::happy;
        happyAlone += dreams::pickDream(zero, random.nextDouble()) == DreamKind::happy;
    }
    EXPECT_GT(happyLoved, 2 * happyAlone);
}

TEST(Dreams, InputsFromTheDayAndTheTemper)
{
    const DayFeelings day { .warmth = 0.3, .roughness = 0.2, .fun = 0.1, .energy = 0.6, .hurt = 0.5 };
    const DreamInputs expected { .bond = 0.3, .strain = 0.5, .fun = 0.3, .energy = 0.6, .mischief = 0.2, .neglect = 0.7 };
    // Strain comes out as the day's hurt of 0.5 rather than the 0.4 passed in, and the next check
    // shows a passed 0.9 beating that hurt. The larger one counts; they are not added up.
    EXPECT_EQ(dreams::dreamInputsOfDay(day, 0.4, 0.7, 0.2, 0.3), expected);
    EXPECT_DOUBLE_EQ(dreams::dreamInputsOfDay(day, 0.9, 0, 0, 0).strain, 0.9);

    Temper temper;
    temper.bond = 0.6;
    temper.spark = 0.2;
    temper.mischief = 0.4;
    temper.energy = 0.5;
    const DreamInputs fromTemper = DreamInputs::fromTemper(temper, 0.25);
    // The second argument lands in strain and spark lands in fun. A temper supplies no neglect, so
    // that stays 0.
    EXPECT_EQ(fromTemper, (DreamInputs { .bond = 0.6, .strain = 0.25, .fun = 0.2, .energy = 0.5, .mischief = 0.4 }));

    struct Case {
        std::int64_t until;
        std::int64_t now;
        double annoyance;
    };
    // Annoyance is full up to and including its end time, half gone 1,350,000 ms later and over
    // after 2,700,000 ms, which is 45 minutes. An end time of 0 means no annoyance at all; without
    // that case, 5 s after time 0 would read as almost fully annoyed.
    for (const Case c : { Case { 0, 5000, 0 }, Case { 10'000, 5000, 1 }, Case { 10'000, 10'000, 1 },
             Case { 10'000, 10'000 + 1'350'000, 0.5 }, Case { 10'000, 10'000 + 2'700'000, 0 },
             Case { 10'000, 99'999'999, 0 } })
        EXPECT_DOUBLE_EQ(dreams::dreamAnnoyance(c.until, c.now), c.annoyance) << c.now;
}

TEST(Dreams, EpisodeFromScriptedDraws)
{
    // count 3; opener; one middle at 0.5 (dreamSmile weighs 1.05 after itself,
    // so 4.275 of 8.55 lands on contentSigh); closer at 0.9; gaps at 0 and 1.
    Script script({ 0, 0.3, 0.5, 0.9, 0, 1 });
    const auto episode = dreams::dreamEpisode(DreamKind::happy, script.next(), {});
    ASSERT_TRUE(episode);
    EXPECT_EQ(episode->name, "dream:happy");
    EXPECT_EQ(episode->gestures,
        (std::vector<EyeGesture> { EyeGesture::dreamSmile, EyeGesture::contentSigh, EyeGesture::dreamSmile }));
    ASSERT_EQ(episode->gapsS.size(), 2u);
    EXPECT_DOUBLE_EQ(episode->gapsS[0], 1.8);
    EXPECT_DOUBLE_EQ(episode->gapsS[1], 5.5);
    EXPECT_DOUBLE_EQ(episode->weight, 1.0);
    EXPECT_EQ(episode->minDays, 0);
    EXPECT_EQ(script.used(), 6u);

    // The top of the count range: 6 gestures, an opener and a closer around 4 middles.
    Script longest({ 0.999 });
    EXPECT_EQ(dreams::dreamEpisode(DreamKind::happy, longest.next(), {})->gestures.size(), 6u);
}

TEST(Dreams, EpisodesKeepToWhatTheStyleCanShow)
{
    const auto none = [](EyeGesture) { return false; };
    for (int k = 0; k < dreamKindCount; ++k) {
        Script script({});
        // With every gesture refused there is nothing to play, and the result is empty rather than
        // an episode without gestures.
        EXPECT_FALSE(dreams::dreamEpisode(static_cast<DreamKind>(k), script.next(), none));
    }
    // Chasing's closers are none of its middles: only a closer is left.
    const auto closersOnly = [](EyeGesture g) { return g == EyeGesture::contentSigh || g == EyeGesture::sleepShift; };
    Script script({ 0.999, 0.7 });
    const auto episode = dreams::dreamEpisode(DreamKind::chasing, script.next(), closersOnly);
    ASSERT_TRUE(episode);
    // The count draw of 0.999 asks for a long episode, yet the filter cuts it down to one gesture.
    // A single gesture has no neighbour, hence no gap either.
    EXPECT_EQ(episode->gestures, std::vector<EyeGesture> { EyeGesture::sleepShift });
    EXPECT_TRUE(episode->gapsS.empty());

    // Every kind has a recipe, and random episodes stay within it.
    Random random(11);
    const dreams::NextDraw next = [&random] { return random.nextDouble(); };
    for (int k = 0; k < dreamKindCount; ++k) {
        const auto kind = static_cast<DreamKind>(k);
        const DreamRecipe& recipe = dreams::recipeOf(kind);
        // Gathers the three gesture pools of the recipe, since a gesture may come from any of
        // them.
        std::set<EyeGesture> allowed(recipe.openers.begin(), recipe.openers.end());
        allowed.insert(recipe.closers.begin(), recipe.closers.end());
        for (const DreamMiddle& middle : recipe.middles)
            allowed.insert(middle.gesture);
        for (int i = 0; i < 50; ++i) {
            const auto episode = dreams::dreamEpisode(kind, next, {});
            ASSERT_TRUE(episode);
            EXPECT_GE(static_cast<int>(episode->gestures.size()), recipe.countLo) << enumName(kind);
            EXPECT_LE(static_cast<int>(episode->gestures.size()), recipe.countHi) << enumName(kind);
            // Gaps lie between gestures, so there is one fewer: 3 gestures have 2 gaps.
            EXPECT_EQ(episode->gapsS.size() + 1, episode->gestures.size());
            for (const EyeGesture g : episode->gestures) {
                EXPECT_TRUE(allowed.contains(g)) << enumName(kind) << " " << enumName(g);
                EXPECT_TRUE(isSleepGesture(g)) << enumName(g);
            }
            for (const double gap : episode->gapsS) {
                EXPECT_GE(gap, recipe.gapLo);
                EXPECT_LE(gap, recipe.gapHi);
            }
        }
    }
}

TEST(Dreams, LinesKeepTheirExactBytes)
{
    // The escapes spell out U+FE0F, which is invisible in an editor but changes the bytes, so
    // losing it from a line fails here.
    EXPECT_EQ(dreams::dreamLine(DreamKind::sad, 0), "💭 \U0001F327\uFE0F 😢");
    EXPECT_EQ(dreams::dreamLine(DreamKind::flying, 0), "💭 \u2601\uFE0F \U0001F54A\uFE0F");
    EXPECT_EQ(dreams::dreamLine(DreamKind::eating, 1), "💭 🍪 🍪 🍪");
    EXPECT_EQ(dreams::dreamLine(DreamKind::snoring, 0.3), "💤 💤");
    // A draw above 1 still has to land on an existing line.
    EXPECT_EQ(dreams::dreamLine(DreamKind::restless, 2), "💭 ⏰ ❓");
    for (int k = 0; k < dreamKindCount; ++k)
        EXPECT_FALSE(dreams::linesOf(static_cast<DreamKind>(k)).empty());
}

}
}
