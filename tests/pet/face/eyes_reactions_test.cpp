/*
 * Checks how a pet's face answers weather, music, low battery, meetings, the end of a focus
 * period, sleep and dreams. The Reactions tests call the rule functions directly with fixed rolls
 * and times, so their results are exact. The EyesReactions tests set the model's config, ambient
 * or desk fields, let the fixture step frames, and then read back what the model recorded. An
 * input set on the model shows its effect only after a later frame, which is why many checks
 * follow a single-frame playFor.
 */
#include "pet/face/eyes_reactions.h"

#include "pet/ambient/power.h"
#include "pet/core/eye_drive.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/bubbles.h"
#include "pet/mind/chatter.h"
#include "pet/mind/pet_profile.h"
#include "pet/rig/capability.h"
#include "tests/support/face_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {
namespace {

using G = EyeGesture;
using W = WeatherCondition;

using test::faceFrameS;
using test::faceStartMs;
constexpr std::int64_t minuteMs = 60'000;

// A face without a mind, its first frame stepped.
struct Face : test::LiveFace {
    explicit Face(std::uint64_t seed = 5)
        : LiveFace({ .seed = seed })
    {
        model.advance(0);
    }
};

TEST(Reactions, WeatherBeats)
{
    struct Case {
        W weather;
        bool idle;
        double roll;
        reactions::WeatherBeat expected;
    };
    // The roll stretches the wait for snow and rain: 0 gives 45 s, 0.5 gives 75 s and 1 gives 105
    // s. Thunder keeps its 7 s wait whatever the roll here, but the roll decides whether the pet
    // startles: 0.2 does, 0.3 does not. The second row shows that a pet that is not idle gets a
    // wait but no gesture.
    const std::array<Case, 9> cases { {
        { W::snow, true, 0.5, { 75, G::shiver } },
        { W::snow, false, 0.0, { 45, std::nullopt } },
        { W::thunder, true, 0.2, { 7, G::startle } },
        { W::thunder, true, 0.3, { 7, std::nullopt } },
        { W::rain, true, 1.0, { 105, G::flinch } },
        { W::drizzle, true, 0.0, { 12, std::nullopt } },
        { W::fog, true, 0.0, { 12, std::nullopt } },
        { W::cloudy, true, 0.0, { 12, std::nullopt } },
        { W::clear, true, 0.0, { 12, std::nullopt } },
    } };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(reactions::weatherBeat(c.weather, c.idle, std::nullopt, c.roll), c.expected) << i;
    }
    // A gesture passed in replaces the one the weather would bring: rain alone would give a
    // flinch, as in the table.
    EXPECT_EQ(reactions::weatherBeat(W::rain, true, G::sneeze, 0).gesture, G::sneeze); // the pet's own
}

TEST(Reactions, SignatureComesOncePerSpell)
{
    // The caller owns this flag and signatureStep changes it by reference, so the calls below form
    // one sequence and their order matters.
    bool greeted = false;
    // Busy: it waits for the engine.
    EXPECT_EQ(reactions::signatureStep(greeted, true, G::beatBob, true, false, false), std::nullopt);
    // Still false after the busy call; had it been set, the next call could not play the gesture
    // and the spell would pass unanswered.
    EXPECT_FALSE(greeted);
    EXPECT_EQ(reactions::signatureStep(greeted, true, G::beatBob, true, false, true), G::beatBob);
    EXPECT_TRUE(greeted);
    EXPECT_EQ(reactions::signatureStep(greeted, true, G::beatBob, true, false, true), std::nullopt);
    // The second argument says whether the spell is on. Only the effect on the flag matters here,
    // so the result is dropped.
    reactions::signatureStep(greeted, false, G::beatBob, true, false, true);
    EXPECT_FALSE(greeted); // re-armed when the spell ends

    // No gesture, gestures off or asleep: the spell is marked done without one.
    struct Case {
        std::optional<EyeGesture> gesture;
        bool enabled;
        bool asleep;
    };
    for (const Case& c : { Case { std::nullopt, true, false }, Case { G::beatBob, false, false },
             Case { G::beatBob, true, true } }) {
        // Each case needs a fresh flag: one already set would return no gesture for that reason
        // alone and hide what the case checks.
        bool flag = false;
        EXPECT_EQ(reactions::signatureStep(flag, true, c.gesture, c.enabled, c.asleep, true), std::nullopt);
        EXPECT_TRUE(flag);
    }
}

TEST(Reactions, DanceSwaysTheBodyAtTheTempo)
{
    EyeDrive drive;
    drive.reset(0);
    reactions::Dance phases;
    // One second at 0 bpm runs at the plain tempo: the sway phase moves 0.17 of a cycle and the
    // bob phase 0.41.
    reactions::dance(phases, 1, 0, drive);
    EXPECT_NEAR(phases.sway, 0.17, 1e-12);
    EXPECT_NEAR(phases.bob, 0.41, 1e-12);
    // The phase is a fraction of a cycle, so it is multiplied by 2 pi. Offset follows the sine and
    // rotation the cosine of the same sway phase, so the lean is largest as the body passes the
    // middle.
    EXPECT_NEAR(drive.bodyOffset().x(), 0.03 * std::sin(2 * M_PI * 0.17), 1e-12);
    EXPECT_NEAR(drive.rotation(), 0.028 * std::cos(2 * M_PI * 0.17), 1e-12);

    reactions::Dance fast;
    // 0.17 x 1.5 = 0.255; without the cap, 500 bpm would swing the body far faster.
    reactions::dance(fast, 1, 500, drive); // the tempo tops out at 1.5
    EXPECT_NEAR(fast.sway, 0.255, 1e-12);
    // Phases wrap at 1: 0.95 + 0.17 = 1.12, kept as 0.12. The sine and cosine are the same either
    // side of the wrap, so the body does not jump.
    reactions::Dance wrapped { 0.95, 0.95 };
    reactions::dance(wrapped, 1, 0, drive);
    EXPECT_NEAR(wrapped.sway, 0.12, 1e-12);
}

TEST(Reactions, MeetingIsAnnouncedInItsLastFiveMinutes)
{
    const std::int64_t now = faceStartMs;
    // Exactly five minutes ahead still counts as due. This base passes every condition, so each
    // refusal below can come only from the one field its case changes.
    reactions::MeetingCheck base { .meetingMs = now + 5 * minuteMs, .nowMs = now };
    EXPECT_TRUE(reactions::meetingDue(base));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(reactions::MeetingCheck&);
    };
    // The window is open at its near end: a meeting that starts right now is refused. An announced
    // meeting is recognised by its start time, so greetedMs equal to meetingMs refuses it.
    const std::array<Case, 9> refused { {
        { "six minutes away", [](reactions::MeetingCheck& c) { c.meetingMs = c.nowMs + 6 * minuteMs; } },
        { "no meeting", [](reactions::MeetingCheck& c) { c.meetingMs = 0; } },
        { "already begun", [](reactions::MeetingCheck& c) { c.meetingMs = c.nowMs; } },
        { "already announced", [](reactions::MeetingCheck& c) { c.greetedMs = c.meetingMs; } },
        { "asleep", [](reactions::MeetingCheck& c) { c.asleep = true; } },
        { "gestures off", [](reactions::MeetingCheck& c) { c.gesturesEnabled = false; } },
        { "in a call", [](reactions::MeetingCheck& c) { c.inCall = true; } },
        { "quiet", [](reactions::MeetingCheck& c) { c.keepsQuiet = true; } },
        { "paused", [](reactions::MeetingCheck& c) { c.paused = true; } },
    } };
    for (const Case& c : refused) {
        // Copied anew for each case, so that one change does not leak into the next.
        reactions::MeetingCheck check = base;
        c.change(check);
        EXPECT_FALSE(reactions::meetingDue(check)) << c.what;
    }
}

TEST(Reactions, FocusEndAndAmbientRhythm)
{
    using reactions::FocusEnd;
    const std::int64_t end = faceStartMs;
    // The arguments are the focus end, the end already dealt with, and the time now. An end of 0
    // means that there was no focus period.
    EXPECT_EQ(reactions::focusEnd(0, 0, end), FocusEnd::nothing);
    EXPECT_EQ(reactions::focusEnd(end, 0, end - 1), FocusEnd::nothing); // still running
    EXPECT_EQ(reactions::focusEnd(end, 0, end + minuteMs), FocusEnd::react);
    // The same moment as the line before, but this end has been dealt with, so the pet does not
    // react twice.
    EXPECT_EQ(reactions::focusEnd(end, end, end + minuteMs), FocusEnd::nothing);
    // Ten minutes late, the end is only noted: a reaction so long afterwards would make no sense
    // to the user.
    EXPECT_EQ(reactions::focusEnd(end, 0, end + 10 * minuteMs), FocusEnd::seenQuietly);

    // Pairs of seconds into the cycle and expected energy: full at 6.9 s, half at 7.75 s, gone at
    // 8.5 s and still gone at 21 s.
    const std::array<std::pair<double, double>, 5> energy { { { 0, 1 }, { 6.9, 1 }, { 7.75, 0.5 }, { 8.5, 0 },
        { 21, 0 } } };
    for (const auto& [clock, expected] : energy)
        EXPECT_NEAR(reactions::ambientEnergyAt(clock), expected, 1e-12) << clock;
    // 21 + 1 = 22 passes the end of the 21.5 s cycle, which leaves 0.5 s in the new one.
    EXPECT_NEAR(reactions::ambientClockAfter(21, 1), 0.5, 1e-12);
    // A NaN step restarts the clock at 0. Added to the clock it would make every later value NaN
    // too.
    EXPECT_EQ(reactions::ambientClockAfter(1, NAN), 0);
}

TEST(Reactions, VisitorsAreOtherSpecies)
{
    const std::vector<EyeStyle> friends = reactions::visitorsFor(EyeStyle::marmalade4);
    for (EyeStyle style : friends) {
        EXPECT_EQ(styleStatus(style), StyleStatus::approved);
        EXPECT_EQ(styleCategory(style), EyeStyleCategory::drawn);
        // Comparing species rather than styles rules out the other marmalade styles as well, not
        // just the one being visited.
        EXPECT_NE(PetProfile::speciesOf(styleId(style)), "marmalade");
        EXPECT_NE(style, EyeStyle::custom);
    }
}

TEST(EyesReactions, WeatherChangeIsAnsweredWithinTwoSecondsThenRepeatsSlowly)
{
    Face face;
    face.model.config.reactToWeather = true;
    face.model.config.gesturesEnabled = false; // only the reactions
    face.model.ambient.weather = W::snow;
    EXPECT_TRUE(face.playFor(2.1, G::shiver));
    // The beat that brought the shiver set the next wait, 45 to 105 s for snow. The lower limit of
    // 40 leaves room for time that has run off since.
    EXPECT_GE(face.model.weatherWatch().waitS(), 40);
    EXPECT_LE(face.model.weatherWatch().waitS(), 105);

    Face drizzle;
    drizzle.model.config.reactToWeather = true;
    drizzle.model.config.gesturesEnabled = false;
    drizzle.model.ambient.weather = W::drizzle;
    // The three stretches follow one another on the same face, so each gesture is looked for in a
    // different span of time.
    for (EyeGesture g : { G::shiver, G::startle, G::flinch })
        EXPECT_FALSE(drizzle.playFor(10, g));

    // This face never sets reactToWeather, so even rain must leave the first wait exactly as it
    // was.
    Face off;
    off.model.ambient.weather = W::rain;
    off.playFor(3);
    EXPECT_EQ(off.model.weatherWatch().waitS(), reactions::firstWeatherWaitS); // the timer stands still
}

TEST(EyesReactions, PetWithoutAMusicGestureStillDances)
{
    Face face;
    // Searches the real styles instead of naming one, so the test keeps working when a profile
    // gains or loses its music gesture.
    const auto quiet = std::find_if(styleOrder().begin(), styleOrder().end(),
        [](EyeStyle style) { return !PetProfile::forId(styleId(style)).musicGesture; });
    // Guards the dereference below in case every style has a music gesture.
    ASSERT_NE(quiet, styleOrder().end());
    face.model.config.style = *quiet;
    // One frame lets the model take over the new style's behaviour before it is checked.
    face.playFor(faceFrameS);
    ASSERT_FALSE(face.model.behaviour().musicGesture);
    face.model.ambient.playing = true;
    face.model.ambient.bpm = 110;
    face.playFor(1);
    // With no gesture to play, the spell is still marked as greeted, as signatureStep does for a
    // missing gesture.
    EXPECT_TRUE(face.model.spells().musicGreeted);
    // One second at 110 bpm moves the sway about 0.17, the plain tempo; the tolerance allows for
    // whole frames.
    EXPECT_NEAR(face.model.spells().dance.sway, 0.17, 0.01);
    face.model.ambient.playing = false;
    // One frame without music both re-arms the greeting and puts the dance back to its starting
    // phase.
    face.playFor(faceFrameS);
    EXPECT_FALSE(face.model.spells().musicGreeted);
    EXPECT_EQ(face.model.spells().dance.sway, 0);
}

TEST(EyesReactions, LowBatterySpellIsMarked)
{
    // Power keeps its state outside the face, so it is reset before and after; otherwise a reading
    // could carry over between tests.
    Power::reset();
    Face face;
    Power::record(0.05, false);
    face.playFor(faceFrameS);
    EXPECT_TRUE(face.model.spells().batteryGreeted);
    // A charge of 0.8 ends the low-battery spell, which re-arms the mark for the next one.
    Power::record(0.8, false);
    face.playFor(faceFrameS);
    EXPECT_FALSE(face.model.spells().batteryGreeted);
    Power::reset();
}

TEST(EyesReactions, MeetingAndFocusEnd)
{
    Face face;
    face.model.config.gesturesEnabled = true;
    face.model.engine().seek(G::blink, 1); // nothing plays
    // The limit of the window; a frame later the meeting is slightly nearer and still due.
    face.model.desk.nextMeetingMs = face.clock.nowMs() + 5 * minuteMs;
    face.playFor(faceFrameS);
    // The meeting's start time is stored rather than a plain flag, so a later meeting with another
    // time can still be announced.
    EXPECT_EQ(face.model.calendarSeen().meetingGreetedMs, face.model.desk.nextMeetingMs);
    EXPECT_TRUE(face.model.saying());

    Face late;
    // Long past when the face first sees it, so the end is noted without a reaction, as focusEnd's
    // seenQuietly.
    late.model.config.focusUntilMs = late.clock.nowMs() - 10 * minuteMs;
    late.playFor(faceFrameS);
    EXPECT_EQ(late.model.calendarSeen().focusSeenUntilMs, late.model.config.focusUntilMs);
    EXPECT_EQ(late.model.brain().awakeUntil, 0); // no wake-up

    Face fresh;
    // This one ends halfway through the second played below, so the face is there to see it and
    // wakes up for it.
    fresh.model.config.focusUntilMs = fresh.clock.nowMs() + 500;
    fresh.playFor(1);
    EXPECT_EQ(fresh.model.calendarSeen().focusSeenUntilMs, fresh.model.config.focusUntilMs);
    EXPECT_GT(fresh.model.brain().awakeUntil, 0);
}

TEST(EyesReactions, AmbientEffectShowsInItsCycle)
{
    Face face;
    // 7.5 s lies in the fade, which is over by 8.5 s; the 2 s that follow reach 9.5 s, where
    // nothing is left.
    face.playFor(7.5);
    EXPECT_LT(face.model.drive().ambientEnergy, 1);
    face.playFor(2);
    EXPECT_EQ(face.model.drive().ambientEnergy, 0);
    // Starts the cycle again, so the next frame is back at full energy without waiting for the
    // 21.5 s to pass.
    face.model.wakeAmbient();
    face.playFor(faceFrameS);
    EXPECT_EQ(face.model.drive().ambientEnergy, 1);
}

TEST(EyesReactions, LinesAndTheirInterruptions)
{
    Face face;
    face.model.sayLine("🙂 ✨");
    ASSERT_TRUE(face.model.saying());
    // Saying a line also pushes back the next one the pet would say by itself.
    EXPECT_GE(face.model.speech().waitS(), 25);
    face.model.sayLine("🙃");
    EXPECT_EQ(face.model.saying()->text, "🙂 ✨"); // not interrupted
    // The extra argument lets this line replace the one showing. It does not override a call, as
    // the last check shows.
    face.model.sayLine("💫 😵", true);
    EXPECT_EQ(face.model.saying()->text, "💫 😵");
    face.playFor(3.6);
    EXPECT_FALSE(face.model.saying()); // done after its life

    face.model.ambient.inCall = true;
    face.model.sayLine("🙂", true);
    EXPECT_FALSE(face.model.saying());
}

TEST(EyesReactions, SleepBubblesAndDreamTalk)
{
    Face face;
    face.model.ambient.quiet = true; // Do Not Disturb: the pet sleeps and may blow a bubble
    // Bubbles come by chance, so up to 1200 s are simulated, in half-second steps to keep it
    // quick.
    ASSERT_TRUE(face.until(1200, [&] { return face.model.bubbles().snot().has_value(); }, 0.5));
    face.model.ambient.quiet = false;
    face.playFor(faceFrameS); // awake: it pops at once
    // A popped bubble stays for a moment with poppedAt set, so the burst can be drawn; half a
    // second later it is removed.
    ASSERT_TRUE(face.model.bubbles().snot());
    EXPECT_TRUE(face.model.bubbles().snot()->poppedAt);
    face.playFor(0.5);
    EXPECT_FALSE(face.model.bubbles().snot());

    Face dreamer(11);
    dreamer.model.dreamNow();
    ASSERT_TRUE(dreamer.until(10, [&] { return dreamer.model.bubbles().dream().has_value(); }));
    ASSERT_FALSE(dreamer.model.saying());
    dreamer.model.sayDream(DreamKind::happy);
    EXPECT_FALSE(dreamer.model.saying()); // suppressed while the cloud shows
    Face awake;
    awake.model.sayDream(DreamKind::happy);
    EXPECT_TRUE(awake.model.saying());
}

// A sleeping pet's face tells in advance when its bubbles and lines change, so that the
// desk, which steps a still pet only when a change is due, shows each at its moment: a snot
// bubble that comes, bursts or is gone; a cloud that fades in or is gone; a line said,
// fading or gone. Each such change falls in a frame that began with it due.
TEST(EyesReactions, ASleepingFaceTellsWhenItsBubblesAndLinesChange)
{
    Face face(3);
    face.model.ambient.quiet = true;
    // Takes a snapshot of six yes-or-no states; a difference between two snapshots is a visible
    // change. In order: bubble there, bubble popped, cloud there, cloud visible, line there, line
    // partly transparent.
    const auto seen = [&] {
        const std::optional<SnotBubble>& snot = face.model.bubbles().snot();
        const std::optional<DreamBubble>& dream = face.model.bubbles().dream();
        const std::optional<Saying>& saying = face.model.saying();
        return std::array {
            snot.has_value(),
            snot && snot->poppedAt,
            dream.has_value(),
            dream && dream->alpha() > 0,
            saying.has_value(),
            saying && chatter::bubbleAlpha(static_cast<int>(saying->glyphs.size()), saying->age) < 1,
        };
    };
    constexpr double frameS = 0.05;
    std::array<int, 6> changes {};
    for (double t = 0; t < 40 * 60; t += frameS) {
        // The first 20 minutes are left to snot bubbles; after that a new dream is started
        // whenever none is running, so that clouds and lines turn up.
        if (t > 20 * 60 && !face.model.engine().dreaming())
            face.model.dreamNow();
        const auto before = seen();
        // Must be read before the frame, since the question is whether the face foretold what that
        // frame then changed.
        const double dueS = face.model.dueInS();
        face.frame(frameS);
        const auto after = seen();
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i])
                continue;
            ++changes[i];
            // A cloud comes unseen, to fade in later; a line settles after fading in and
            // popping its glyphs, which the desk paints at every frame until they settle.
            if (i == 2 || (i == 5 && before[i]))
                continue;
            // Due within this frame's 0.05 s; the tiny margin absorbs rounding.
            EXPECT_LE(dueS, frameS + 1e-9) << "change " << i << " at " << t << " s was not due";
        }
    }
    // Coming and going count separately, so 4 stands for two full bubbles. Without these minimums
    // the test would pass even if nothing ever changed.
    EXPECT_GE(changes[0], 4) << "no snot bubbles came and went";
    EXPECT_GE(changes[3], 2) << "no cloud came";
    EXPECT_GE(changes[4], 2) << "nothing was said";
}

TEST(EyesReactions, DreamingAndWaking)
{
    Face face;
    EXPECT_FALSE(face.model.wakeToGreet()); // awake: nothing
    face.model.dreamNow();
    EXPECT_GT(face.model.sleepUntilMs(), face.model.nowMs() + 4000);
    EXPECT_EQ(face.model.mood(), EyeMood::asleep);
    EXPECT_TRUE(face.model.engine().dreaming());
    // Waking clears the sleep time and plays a yawn; the same call on the awake face above
    // returned false.
    EXPECT_TRUE(face.model.wakeToGreet());
    EXPECT_EQ(face.model.sleepUntilMs(), 0);
    EXPECT_EQ(face.model.engine().current(), G::yawn);
}

TEST(EyesReactions, FaceWithoutAMindNeitherWishesNorGetsVisits)
{
    Face face;
    face.playFor(120);
    EXPECT_FALSE(face.model.wish().want());
    EXPECT_FALSE(face.model.visit());
    EXPECT_EQ(face.model.morning(), Morning::none);
    EXPECT_FALSE(face.model.festival());
}

}
}
