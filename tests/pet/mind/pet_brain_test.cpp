/*
 * Checks the pet's moment-to-moment brain and the traits that feed it. Throws, impacts, touches
 * and rousing set a few end times in PetBrain, and questions such as irritation, drowsiness or the
 * next reaction are answered by comparing those times with the time passed in. How long each state
 * lasts comes from a PetProfile, found by species or derived from a hash of the id; Soul adds
 * small stable differences per id. Further tests fix the hashes behind both, the saved JSON, and
 * the numbers for feelings and excitement. Time moves only through arguments, so calls have to be
 * made in time order.
 */
#include "pet/core/feelings.h"
#include "pet/face/excitement.h"
#include "pet/mind/pet_brain.h"
#include "pet/mind/pet_profile.h"
#include "pet/mind/soul.h"
#include "pet/style/eye_style.h"
#include "toolkit/hashes.h"

#include <gtest/gtest.h>

#include <string>

namespace pemmo {
namespace {

constexpr std::int64_t t0 = 1'000'000'000;

// The profile most tests share: 240 s awake and 22 s annoyed, which is where the numbers below
// come from.
PetProfile dino()
{
    return PetProfile::forId("dino");
}

TEST(PetBrain, ImpactsBelowStrengthOrTooCloseDoNotCount)
{
    PetBrain brain;
    EXPECT_FALSE(brain.impact(t0, dino(), false, 0.17));
    EXPECT_TRUE(brain.impact(t0, dino(), false, 0.18));
    // The pause of 1,200 ms runs from the last impact that counted. The refused ones at 1,000 and
    // 1,199 do not restart it, or the one at 1,200 would fail.
    EXPECT_FALSE(brain.impact(t0 + 1'000, dino(), false, 0.9));
    EXPECT_FALSE(brain.impact(t0 + 1'199, dino(), false, 0.9));
    EXPECT_TRUE(brain.impact(t0 + 1'200, dino(), false, 0.9));
}

TEST(PetBrain, ImpactSoonAfterAnAnnoyingThrowDoesNotProlongTheAnnoyance)
{
    PetBrain brain;
    brain.fling(t0, dino(), false, 0.8);
    const std::int64_t annoyed = brain.annoyedUntil;
    EXPECT_EQ(annoyed, t0 + 22'000);
    // The impact still counts, as the result shows; only the annoyance stays as the throw left it.
    EXPECT_TRUE(brain.impact(t0 + 3'000, dino(), false, 0.9));
    EXPECT_EQ(brain.annoyedUntil, annoyed);
    // Later than 6 s after the throw it annoys again, 1.5 times as long while still annoyed.
    EXPECT_TRUE(brain.impact(t0 + 6'000, dino(), false, 0.9));
    // 22 s times 1.5 is 33 s, counted from the impact and not added to what was left.
    EXPECT_EQ(brain.annoyedUntil, t0 + 6'000 + 33'000);
}

TEST(PetBrain, SecondRoughRouseWhileAnnoyedLengthensByHalfAgain)
{
    PetBrain brain;
    brain.rouse(t0, dino(), false, true);
    EXPECT_EQ(brain.annoyedUntil, t0 + 22'000);
    EXPECT_EQ(brain.awakeUntil, t0 + 240'000);
    // Settling follows the 240 s awake and lasts another 60 s.
    EXPECT_EQ(brain.settleUntil, t0 + 300'000);
    brain.rouse(t0 + 10'000, dino(), false, true);
    EXPECT_EQ(brain.annoyedUntil, t0 + 10'000 + 33'000);
    // Once the annoyance is over the next rough rouse uses the plain length.
    brain.rouse(t0 + 100'000, dino(), false, true);
    // The second annoyance ended at 43 s, so this rouse at 100 s finds a calm pet and starts again
    // from 22 s.
    EXPECT_EQ(brain.annoyedUntil, t0 + 100'000 + 22'000);
}

// Asking for a reaction uses it up, so each one is returned once and later calls get nothing until
// the next is due. The order of the calls in this test matters for that reason.
TEST(PetBrain, ReactionBeatsComeInOrderOncePerRoughRouse)
{
    PetBrain brain;
    const PetProfile profile = dino();
    brain.rouse(t0, profile, true, true);
    EXPECT_EQ(brain.reaction(t0 + 1'799), std::nullopt);
    EXPECT_EQ(brain.reaction(t0 + 1'800), EyeGesture::sideEye);
    EXPECT_EQ(brain.reaction(t0 + 5'000), std::nullopt);
    EXPECT_EQ(brain.reaction(t0 + 10'000), EyeGesture::grumpy);
    EXPECT_EQ(brain.reaction(t0 + 12'000), std::nullopt);
    // Awake for 240 s, then settling for 60 s while tired.
    EXPECT_EQ(brain.reaction(t0 + 239'999), std::nullopt);
    EXPECT_EQ(brain.reaction(t0 + 240'000), EyeGesture::yawn);
    EXPECT_EQ(brain.reaction(t0 + 250'000), std::nullopt);
    brain.held = true;
    brain.rouse(t0 + 400'000, profile, true, true);
    // This is 2 s after the new rouse, when the side eye would be due; a held pet does not give
    // it.
    EXPECT_EQ(brain.reaction(t0 + 402'000), std::nullopt);
}

TEST(PetBrain, TouchExtendsAwakeOrLetsASleeperStir)
{
    PetBrain awake;
    awake.rouse(t0, dino(), false);
    awake.touch(t0 + 230'000, false);
    // A touch promises 30 s awake from that moment, so one at 230 s moves the end from 240 s to
    // 260 s, and settling moves with it.
    EXPECT_EQ(awake.awakeUntil, t0 + 260'000);
    EXPECT_EQ(awake.settleUntil, t0 + 320'000);

    PetBrain sleeper;
    sleeper.touch(t0, true);
    // A touched sleeper does not wake: its awake time ends at once and it only settles for 45 s.
    // Halfway through that, at 22.5 s, drowsiness is 0.5, and the end itself no longer counts as
    // settling.
    EXPECT_EQ(sleeper.awakeUntil, t0);
    EXPECT_EQ(sleeper.settleUntil, t0 + 45'000);
    EXPECT_TRUE(sleeper.settling(t0 + 1));
    EXPECT_DOUBLE_EQ(sleeper.drowsiness(t0 + 22'500), 0.5);
    EXPECT_FALSE(sleeper.settling(t0 + 45'000));
}

TEST(PetBrain, IrritationAndHabitTiming)
{
    PetBrain brain;
    brain.annoyedUntil = t0 + 3'000;
    // Irritation fades over the last 6 s of the annoyance: 3 s left gives 0.5, 13 s left is held
    // at 1, and nothing is left after the end.
    EXPECT_DOUBLE_EQ(brain.irritation(t0), 0.5);
    EXPECT_DOUBLE_EQ(brain.irritation(t0 - 10'000), 1.0);
    EXPECT_DOUBLE_EQ(brain.irritation(t0 + 4'000), 0.0);

    PetBrain habits;
    const PetProfile profile = PetProfile::forId("peanut"); // rate 1.12
    // The first call only sets the time of the first habit and so returns false. With a draw of
    // 0.5 that is 45,000 / 1.12, rounded to 40,179 ms.
    EXPECT_FALSE(habits.habitDue(t0, profile, 0.5));
    EXPECT_EQ(habits.nextHabit, t0 + 40'179);
    EXPECT_FALSE(habits.habitDue(t0 + 40'178, profile, 0.5));
    EXPECT_TRUE(habits.habitDue(t0 + 40'179, profile, 0.5));
    // A habit that falls due sets the next one in the same call, here 96,000 / 1.12 or 85,714 ms
    // later.
    EXPECT_EQ(habits.nextHabit, t0 + 40'179 + 85'714);
}

TEST(PetBrain, HabitGestureByTemperamentAndChance)
{
    struct Case {
        Temperament temperament;
        double r;
        EyeGesture gesture;
    };
    // The draw chooses from a list of gestures per temperament, and 1.0 has to stay within that
    // list.
    const Case cases[] = {
        { Temperament::playful, 0.2, EyeGesture::laugh },
        { Temperament::playful, 0.5, EyeGesture::giggle },
        { Temperament::playful, 0.7, EyeGesture::winkLeft },
        { Temperament::playful, 0.99, EyeGesture::happy },
        { Temperament::proud, 1.0, EyeGesture::coolShades },
        { Temperament::sleepy, 0.6, EyeGesture::content },
        { Temperament::curious, 0.0, EyeGesture::peek },
        { Temperament::curious, 0.7, EyeGesture::dartLeft },
        { Temperament::curious, 0.84, EyeGesture::thinking },
        { Temperament::gentle, 0.55, EyeGesture::winkRight },
        { Temperament::calm, 0.49, EyeGesture::winkLeft },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PetBrain::habitGesture(c.temperament, c.r), c.gesture) << nameOf(c.temperament) << " " << c.r;
}

TEST(PetBrain, JsonKeepsItsKeyOrderAndReadsBackWithoutHeld)
{
    PetBrain brain;
    brain.rouse(t0, dino(), true, true);
    brain.held = true;
    brain.lastFling = 7;
    const std::string text = brain.toJson();
    EXPECT_EQ(text.substr(0, 24), R"({"updatedAt":1000000000,)");
    EXPECT_LT(text.find("\"awakeUntil\""), text.find("\"settleUntil\""));
    EXPECT_LT(text.find("\"beat\""), text.find("\"tired\":true"));
    PetBrain expected = brain;
    // Being held is true only while a hand holds the pet, so it is not saved and reads back as
    // false.
    expected.held = false;
    EXPECT_EQ(PetBrain::fromJson(text), expected);

    // Reading is forgiving field by field: 12.9 loses its fraction, a text gives 0 for a number,
    // and 1 is not taken for true. Text that is no JSON at all gives a fresh brain.
    const PetBrain odd = PetBrain::fromJson(R"({"awakeUntil":12.9,"beat":"x","tired":1,"settleUntil":null})");
    EXPECT_EQ(odd.awakeUntil, 12);
    EXPECT_EQ(odd.beat, 0);
    EXPECT_FALSE(odd.tired);
    EXPECT_EQ(PetBrain::fromJson("not json"), PetBrain {});
}

TEST(PetProfile, SpeciesRowsAndHashedFallback)
{
    // Digits at the end of an id mark a variant, and variants share the row of their species.
    EXPECT_EQ(PetProfile::forId("dino2"), PetProfile::forId("dino"));
    EXPECT_EQ(PetProfile::forId("dino2").awakeSeconds, 240);
    EXPECT_EQ(PetProfile::forId("crescent").temperament, Temperament::sleepy);
    EXPECT_EQ(PetProfile::forId("valentine4").nightGesture, EyeGesture::loveStruck);
    EXPECT_EQ(PetProfile::speciesOf("chick3"), "chick");
    EXPECT_EQ(PetProfile::speciesOf("123"), "");

    // "custom:legacy" has no row: its profile comes from its hash.
    const std::uint32_t h = idHash31("custom:legacy");
    const PetProfile hashed = PetProfile::forId("custom:legacy");
    // The remainders bound the values: 180 to 240 s awake, 24 to 36 s annoyed and a rate from 0.85
    // to 1.15.
    EXPECT_EQ(hashed.awakeSeconds, 180 + h % 61);
    EXPECT_EQ(hashed.annoySeconds, 24 + h % 13);
    EXPECT_DOUBLE_EQ(hashed.rate, 0.85 + (h % 31) / 100.0);
    EXPECT_EQ(hashed.musicGesture, std::nullopt);
    EXPECT_EQ(PetProfile::forId("custom:legacy"), hashed);
}

TEST(PetProfile, EveryStyleFamilyHasARow)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        if (style == EyeStyle::custom)
            continue;
        // A hashed profile never has signature gestures; every designed row has some.
        EXPECT_NE(PetProfile::forId(styleId(style)).musicGesture, std::nullopt) << styleId(style);
    }
}

TEST(IdHash, JavaStyleOverUtf16Units)
{
    EXPECT_EQ(idHash31(""), 0u);
    EXPECT_EQ(idHash31("a"), 97u);
    EXPECT_EQ(idHash31("ab"), 97u * 31 + 98);
    // One unit for é (U+00E9), two surrogate units for U+1F600.
    EXPECT_EQ(idHash31("\xc3\xa9"), 0xe9u);
    // The emoji takes two steps of the hash, one for each surrogate, not one step per code point
    // or per UTF-8 byte.
    EXPECT_EQ(idHash31("\xf0\x9f\x98\x80"), 0xd83du * 31 + 0xde00u);
    // Long texts wrap modulo 2^31.
    EXPECT_LT(idHash31("a fairly long pet identifier that wraps"), 2'147'483'648u);
}

TEST(IdHash, FnvOverUtf16Units)
{
    constexpr std::uint32_t basis = 2'166'136'261u;
    constexpr std::uint32_t prime = 16'777'619u;
    EXPECT_EQ(fnv1a32Utf16(""), basis);
    EXPECT_EQ(fnv1a32Utf16("a"), 0xe40c292cu); // the published FNV-1a value
    // Each unit is mixed in whole, so é takes one step although it is two bytes in UTF-8. For
    // ASCII text the result equals the usual bytewise hash.
    EXPECT_EQ(fnv1a32Utf16("\xc3\xa9"), (basis ^ 0xe9u) * prime);
    EXPECT_EQ(fnv1a32Utf16("\xf0\x9f\x98\x80"), (((basis ^ 0xd83du) * prime) ^ 0xde00u) * prime);
}

TEST(Soul, JitteredWithinTenPercentOfItsTemperamentAndStable)
{
    const Soul base = Soul::baseOf(Temperament::playful);
    const Soul a = Soul::forId("dino");
    const Soul b = Soul::forId("dino2");
    EXPECT_EQ(a, Soul::forId("dino"));
    // Variants share a profile but not a soul, since the seed is the hash of the full id.
    EXPECT_NE(a, b);
    std::uint32_t s = idHash31("dino");
    s = nextLcg31(s);
    // The first number after the seed belongs to sensitivity, so changing the order of the draws
    // would give existing pets another character. The number is mapped to -1 to 1 and scaled to a
    // tenth of the base.
    EXPECT_DOUBLE_EQ(a.sensitivity, base.sensitivity * (1 + 0.1 * (2.0 * s / 2'147'483'647.0 - 1)));
    for (const Soul& soul : { a, b }) {
        EXPECT_NEAR(soul.grudgeHours, base.grudgeHours, base.grudgeHours * 0.1 + 1e-9);
        EXPECT_NEAR(soul.restWarmth, base.restWarmth, base.restWarmth * 0.1 + 1e-9);
    }
    // The jitter could lift a high base above 1, so the cap has to hold after it.
    EXPECT_LE(Soul::forId("gem").hurtCap, 1.0);
}

TEST(Feelings, WaryAndGlow)
{
    struct Case {
        double hurt;
        double warmth;
        double wary;
        double glow;
    };
    // Wary runs from a hurt of 0.25 to 0.6 and glow from a warmth of 0.4 to 0.9, both held within
    // 0 and 1. The third row sits in the middle of both ranges.
    const Case cases[] = {
        { 0.25, 0.4, 0.0, 0.0 },
        { 0.6, 0.9, 1.0, 1.0 },
        { 0.425, 0.65, 0.5, 0.5 },
        { 1.0, 0.0, 1.0, 0.0 },
    };
    for (const Case& c : cases) {
        Feelings f;
        f.hurt = c.hurt;
        f.warmth = c.warmth;
        EXPECT_NEAR(f.wary(), c.wary, 1e-12);
        EXPECT_NEAR(f.glow(), c.glow, 1e-12);
    }
}

TEST(Excitement, TargetFromMoodGestureAndCircumstance)
{
    struct Case {
        std::optional<EyeGesture> gesture;
        bool airborne;
        bool held;
        EyeMood mood;
        bool company;
        double target;
    };
    // Mood sets the level and being held, airborne or in company raises it; airborne beats held.
    // Some gestures override all that: a yawn pulls even an airborne, excited pet with company
    // down to 0.05.
    const Case cases[] = {
        { std::nullopt, false, false, EyeMood::asleep, false, 0.0 },
        { std::nullopt, false, false, EyeMood::excited, false, 0.45 },
        { std::nullopt, false, false, EyeMood::dreamy, false, 0.05 },
        { EyeGesture::party, false, false, EyeMood::relaxed, false, 1.0 },
        { EyeGesture::curious, false, false, EyeMood::excited, false, 0.45 },
        { EyeGesture::blink, false, true, EyeMood::alert, false, 0.5 },
        { std::nullopt, true, true, EyeMood::alert, false, 0.8 },
        { std::nullopt, false, false, EyeMood::alert, true, 0.75 },
        { EyeGesture::yawn, true, false, EyeMood::excited, true, 0.05 },
        { EyeGesture::content, false, false, EyeMood::asleep, false, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Excitement::target(c.gesture, c.airborne, c.held, c.mood, c.company), c.target);

    // There is no turn at 0.4, half a turn at 0.7 and a full one at 1, and more excitement does
    // not turn it further.
    EXPECT_EQ(Excitement::twirlTurn(0.4), 0.0);
    EXPECT_DOUBLE_EQ(Excitement::twirlTurn(0.7), 0.5);
    EXPECT_DOUBLE_EQ(Excitement::twirlTurn(1.0), 1.0);
    EXPECT_DOUBLE_EQ(Excitement::twirlTurn(2.0), 1.0);
}

}
}
