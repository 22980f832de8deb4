/*
 * Checks the rules that turn a pet's situation into the mood its face shows. faceMood takes every
 * input in one struct and its first matching rule wins, so most cases set two inputs that disagree
 * and expect the stronger one. The helpers tested after it decide whether the pet naps, dozes
 * quietly, was tired or should be left alone. All are called with plain values and a fixed time,
 * so nothing has to be simulated.
 */
#include "pet/face/face_mood.h"

#include <gtest/gtest.h>
#include <functional>

namespace pemmo {
namespace {

constexpr std::int64_t now = 1'000'000;

// Starts from default inputs and changes only what a case names. Since now is well above 0, times
// left at 0 already lie in the past and trigger nothing.
FaceMoodInputs with(const std::function<void(FaceMoodInputs&)>& change)
{
    FaceMoodInputs in;
    in.nowMs = now;
    change(in);
    return in;
}

TEST(FaceMood, FirstRuleThatHolds)
{
    struct Case {
        const char* name;
        FaceMoodInputs in;
        EyeMood expected;
    };
    // Time limits are exclusive: a focus, dream or awake time ending at now + 1 still holds, one
    // ending at now is over. A running focus outranks being held. Holding or a call wakes a dozing
    // pet, and holding also lifts a sleepy mood to alert but leaves one like cold alone. Quiet
    // dozing outranks naps and awake time, but not a call.
    const Case cases[] = {
        { "surroundings pass through", with([](auto& i) { i.surroundings = EyeMood::excited; }), EyeMood::excited },
        { "focus sleeps even when held", with([](auto& i) { i.focusUntilMs = now + 1; i.held = true; }), EyeMood::asleep },
        { "focus over", with([](auto& i) { i.focusUntilMs = now; }), EyeMood::alert },
        { "dozing", with([](auto& i) { i.dozing = true; }), EyeMood::asleep },
        { "dozing but held", with([](auto& i) { i.dozing = true; i.held = true; }), EyeMood::alert },
        { "dozing in a call", with([](auto& i) { i.dozing = true; i.inCall = true; }), EyeMood::alert },
        { "dreaming", with([](auto& i) { i.sleepUntilMs = now + 1; }), EyeMood::asleep },
        { "dream over", with([](auto& i) { i.sleepUntilMs = now; i.surroundings = EyeMood::gloomy; }), EyeMood::gloomy },
        { "held pet wakes from a dream", with([](auto& i) { i.sleepUntilMs = now + 1; i.held = true; }), EyeMood::alert },
        { "napping", with([](auto& i) { i.napping = true; }), EyeMood::asleep },
        { "a call wakes a nap", with([](auto& i) { i.napping = true; i.inCall = true; }), EyeMood::alert },
        { "held at night is alert", with([](auto& i) { i.surroundings = EyeMood::asleep; i.held = true; }), EyeMood::alert },
        { "kept awake", with([](auto& i) { i.surroundings = EyeMood::groggy; i.awakeUntilMs = now + 1; }), EyeMood::alert },
        { "awake time over", with([](auto& i) { i.surroundings = EyeMood::groggy; i.awakeUntilMs = now; }), EyeMood::groggy },
        { "held keeps a waking mood", with([](auto& i) { i.surroundings = EyeMood::cold; i.held = true; }), EyeMood::cold },
        { "settling from sleep is groggy", with([](auto& i) { i.surroundings = EyeMood::asleep; i.settling = true; }), EyeMood::groggy },
        { "settling keeps a waking mood", with([](auto& i) { i.surroundings = EyeMood::spooked; i.settling = true; }), EyeMood::spooked },
        { "quiet dozing shows the surroundings, not the nap",
            with([](auto& i) { i.quietDozing = true; i.napping = true; }), EyeMood::alert },
        { "a call beats quiet dozing",
            with([](auto& i) { i.quietDozing = true; i.surroundings = EyeMood::asleep; i.inCall = true; }), EyeMood::alert },
        { "quiet dozing beats being kept awake",
            with([](auto& i) { i.quietDozing = true; i.surroundings = EyeMood::asleep; i.awakeUntilMs = now + 1; }),
            EyeMood::asleep },
    };
    for (const Case& c : cases)
        EXPECT_EQ(faceMood(c.in), c.expected) << c.name;
}

TEST(FaceMood, NapsNeedAWakefulQuietMoment)
{
    // Fields not named keep their defaults, an alert pet with nothing going on. Each refusal below
    // adds one obstacle to this case that passes, except the second, which leaves out the sleep
    // itself.
    EXPECT_TRUE(isNapping({ .napsAsleep = true }));
    EXPECT_FALSE(isNapping({}));
    EXPECT_FALSE(isNapping({ .surroundings = EyeMood::groggy, .napsAsleep = true }));
    EXPECT_FALSE(isNapping({ .surroundings = EyeMood::asleep, .napsAsleep = true }));
    EXPECT_FALSE(isNapping({ .audioPlaying = true, .napsAsleep = true }));
    EXPECT_FALSE(isNapping({ .peekabooRunning = true, .napsAsleep = true }));
    EXPECT_FALSE(isNapping({ .inCall = true, .napsAsleep = true }));
}

TEST(FaceMood, QuietDozingTirednessAndLeavingAlone)
{
    // Exactly 12 s is not enough; one millisecond more is.
    EXPECT_FALSE(isQuietDozing(true, false, now, now - 12000));
    EXPECT_TRUE(isQuietDozing(true, false, now, now - 12001));
    // A last time of 0 is 1,000,000 ms ago, far past the 12 s, so only the flag can be what
    // refuses here and in the next check.
    EXPECT_FALSE(isQuietDozing(true, true, now, 0));
    EXPECT_FALSE(isQuietDozing(false, false, now, 0));

    // A sleepy mood counts as tired whatever the number says, even 1.0 or none at all.
    EXPECT_TRUE(wasTired(EyeMood::groggy, 1.0));
    EXPECT_TRUE(wasTired(EyeMood::asleep, std::nullopt));
    // For an alert pet the number decides: below 0.35 is tired, 0.35 itself is not, and a missing
    // number does not count as tired.
    EXPECT_TRUE(wasTired(EyeMood::alert, 0.34));
    EXPECT_FALSE(wasTired(EyeMood::alert, 0.35));
    EXPECT_FALSE(wasTired(EyeMood::alert, std::nullopt));

    // Either a running focus or a second value above 0 is reason enough, however small that value
    // is.
    EXPECT_TRUE(leaveAloneAwake(isFocusRunning(now + 1, now), 0));
    EXPECT_FALSE(leaveAloneAwake(isFocusRunning(0, now), 0));
    EXPECT_TRUE(leaveAloneAwake(false, 0.01));
    // Each of the three reasons suffices alone. Asleep counts but groggy does not, as the last
    // check shows.
    EXPECT_TRUE(leaveAlone(true, EyeMood::alert, false));
    EXPECT_TRUE(leaveAlone(false, EyeMood::asleep, false));
    EXPECT_TRUE(leaveAlone(false, EyeMood::alert, true));
    EXPECT_FALSE(leaveAlone(false, EyeMood::groggy, false));
}

}
}
