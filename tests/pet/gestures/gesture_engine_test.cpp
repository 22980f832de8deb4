/*
 * Drives a GestureEngine frame by frame and checks when it starts gestures, which ones it picks,
 * how it varies them, and how greetings, routines and dreams behave. Inputs go in through feed(),
 * advance() moves time on and draws into an EyeDrive, and results are read from the engine
 * afterwards. Face wraps that loop for short scenarios, while runAlone() simulates hours and
 * condenses them into a RunLog. The drive is reset before each advance, and a fixed seed makes
 * every random choice repeatable, so a change in the order of random draws can shift what the long
 * runs see.
 */
#include "pet/gestures/gesture_engine.h"

#include "pet/core/eye_drive.h"
#include "pet/core/mood_profile.h"
#include "pet/gestures/gesture_def.h"
#include "pet/gestures/gesture_sets.h"
#include "pet/gestures/temper_bias.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace pemmo {
namespace {

// Sixteen steps make a second.
constexpr double frameS = 0.0625; // exact in binary, so countdowns land on their marks
// Any fixed wall-clock time would do. What matters is that it is set at all, since without a clock
// the engine plays nothing rare.
constexpr std::int64_t someNowMs = 1'700'000'000'000;

// One face's frame loop around an engine, without the rest of the face.
struct Face {
    explicit Face(std::uint64_t seed, EyeMood mood = EyeMood::alert)
        : engine(seed)
    {
        engine.feed().mood = mood;
    }

    void step(double dt = frameS)
    {
        const MoodProfile& profile = MoodProfile::of(engine.feed().mood);
        // The reset has to come before advance(), which draws the gesture on top of the mood's
        // resting lids. The other way round it would wipe what was just drawn.
        drive.reset(profile.lidDroop);
        engine.advance(drive, profile, dt);
    }

    // Steps until the engine starts something or the time runs out; true when it did.
    bool stepUntilBusy(double maxS)
    {
        // Steps before it looks, so an engine that is already busy and stays so returns true after
        // one frame.
        for (double t = 0; t < maxS; t += frameS) {
            step();
            if (!engine.isIdle())
                return true;
        }
        return false;
    }

    // Steps until the current gesture ends; the seconds of frame time it took.
    double stepUntilFinished(double dt = 0.001)
    {
        // Watches the count rather than isIdle(), so a replacement that starts at once would still
        // mark the end of the gesture before it.
        const int before = engine.finishedCount();
        double t = 0;
        // The 60 s cap keeps the loop from hanging when nothing is playing or the gesture never
        // ends; the caller then gets about 60 back.
        while (engine.finishedCount() == before && t < 60) {
            step(dt);
            // The end is noticed only after a whole step, so the result can run over by up to one
            // dt. That is why the default step is a millisecond and the callers allow 0.002.
            t += dt;
        }
        return t;
    }

    GestureEngine engine;
    EyeDrive drive;
};

using test::channelsWithout;

TEST(GestureEngine, FirstBeatComesAfterThreeSecondsOfCountdown)
{
    const double paces[] = { 1, 2, 0.5 };
    for (const double pace : paces) {
        // Pace divides the wait. With a first beat of 3 s, pace 2 makes it due at 1.5 s, which is
        // 24 frames, and pace 0.5 at 6 s, which is 96.
        Face face(11);
        face.engine.feed().pace = pace;
        const double due = GestureEngine::firstBeatS / pace;
        // Covers every frame but the last: for 1.5 s it makes 23 idle steps, and the step after
        // the loop is the one that must start a gesture. The 1e-9 keeps rounding from adding a
        // step.
        for (double t = frameS; t < due - 1e-9; t += frameS) {
            face.step();
            ASSERT_TRUE(face.engine.isIdle()) << "pace " << pace << " at " << t;
        }
        face.step();
        EXPECT_FALSE(face.engine.isIdle()) << "pace " << pace;
    }

    Face held(11);
    held.engine.feed().spontaneous = false;
    // 200 frames are 12.5 s, well past the first beat. The countdown must stand still meanwhile,
    // not run out and wait.
    for (int i = 0; i < 200; ++i)
        held.step();
    EXPECT_TRUE(held.engine.isIdle());
    EXPECT_DOUBLE_EQ(held.engine.countdown(), GestureEngine::firstBeatS);
}

TEST(GestureEngine, RateStretchesFrameTime)
{
    struct Case {
        double rate;
        double expectedS;
    };
    // Rate multiplies the seconds a gesture takes, so 2 is slower, not faster. Rates of 0 and
    // below make no sense as a factor and act as 1.
    const Case cases[] = { { 2, 2.0 }, { 1, 1.0 }, { 0.5, 0.5 }, { 0, 1.0 }, { -3, 1.0 } };
    for (const Case& c : cases) {
        Face face(3);
        face.engine.feed().spontaneous = false;
        face.engine.feed().rate = c.rate;
        face.engine.trigger(EyeGesture::glanceAway); // lasts 1 s of gesture time
        EXPECT_NEAR(face.stepUntilFinished(), c.expectedS, 0.002) << c.rate;
        EXPECT_TRUE(face.engine.isIdle());
    }

    // The style's per-gesture factor lengthens the play in gesture time.
    static constexpr GestureDuration slowGlance[] = { { EyeGesture::glanceAway, 1.5 } };
    Face scaled(3);
    scaled.engine.feed().scales = slowGlance;
    scaled.engine.feed().rate = 2;
    // durationOf() counts the style's factor but not the rate, which is why it says 1.5 while the
    // play below takes 1.5 * 2 = 3 s. A gesture without an entry keeps its defined length.
    EXPECT_DOUBLE_EQ(scaled.engine.durationOf(EyeGesture::glanceAway), 1.5);
    EXPECT_DOUBLE_EQ(scaled.engine.durationOf(EyeGesture::nod), gestureDef(EyeGesture::nod).durationS);
    scaled.engine.trigger(EyeGesture::glanceAway);
    EXPECT_NEAR(scaled.stepUntilFinished(), 3.0, 0.002);
}

TEST(GestureEngine, TriggerReplacesCountsAndKeepsTheCountdown)
{
    Face face(5);
    // Moves the countdown off its starting value first, so that the check below can tell a kept
    // countdown from one that was restarted.
    face.step(1.0);
    const double countdown = face.engine.countdown();
    face.engine.trigger(EyeGesture::nod);
    EXPECT_EQ(face.engine.current(), EyeGesture::nod);
    EXPECT_DOUBLE_EQ(face.engine.countdown(), countdown);
    face.step();
    // Replacing a running gesture counts it as finished, so the nod brings the count to 1 and the
    // laugh's own end brings it to 2.
    face.engine.trigger(EyeGesture::laugh);
    EXPECT_EQ(face.engine.finishedCount(), 1);
    EXPECT_EQ(face.engine.elapsed(), 0);
    face.stepUntilFinished(frameS);
    EXPECT_EQ(face.engine.finishedCount(), 2);
    EXPECT_FALSE(face.engine.current());
    EXPECT_TRUE(face.drive.time > 1.6);
}

TEST(GestureEngine, EndOfAGestureChainsOrWaitsAnInterval)
{
    for (const double tiredness : { 0.0, 1.0 }) {
        // Whether the next gesture chains is random, so 40 seeds are tried to reach both outcomes
        // and the spread of waits.
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Face face(seed);
            face.engine.feed().tiredness = tiredness;
            face.engine.trigger(EyeGesture::nod);
            face.stepUntilFinished(frameS);
            const double base = temperbias::interval(Temper {}, MoodProfile::of(EyeMood::alert).gestureIntervalS);
            // Full tiredness stretches the wait by 1.6, which makes the allowed range 0.6 * 1.6 =
            // 0.96 to 1.4 * 1.6 = 2.24 times the base interval.
            const double stretch = 1 + 0.6 * tiredness;
            const double countdown = face.engine.countdown();
            // A chained gesture follows after a fixed quarter second instead of a random wait.
            // Comparing with == works because 0.25 is exact in binary and was set on the very step
            // just taken.
            if (countdown == 0.25)
                continue; // chained
            EXPECT_GE(countdown, base * 0.6 * stretch - 1e-9) << seed;
            EXPECT_LE(countdown, base * 1.4 * stretch + 1e-9) << seed;
        }
    }
}

TEST(GestureEngine, SeekFreezesAMomentWithoutEndingIt)
{
    Face face(8);
    // Something is playing already, so the finished count of 0 checked below also shows that
    // seek(), unlike trigger(), does not count what it displaces.
    face.engine.trigger(EyeGesture::laugh);
    face.engine.seek(EyeGesture::nod, 1);
    const double duration = face.engine.durationOf(EyeGesture::nod);
    // The very end is held 0.0001 s short, since reaching the full duration would finish the
    // gesture and leave nothing to look at.
    EXPECT_DOUBLE_EQ(face.engine.elapsed(), duration - 0.0001);
    EXPECT_EQ(face.engine.variation(), Variation {});
    EXPECT_FALSE(face.engine.routine());
    // A step of 0 s draws the frozen moment without moving it on.
    face.step(0);
    EXPECT_EQ(face.engine.current(), EyeGesture::nod);
    EXPECT_EQ(face.engine.finishedCount(), 0);

    // The pose is the keyframe of that moment, untouched by any variation.
    EyeDrive expected;
    // Starts from the same resting lids as Face::step(), so that only the gesture itself is being
    // compared.
    expected.reset(MoodProfile::of(EyeMood::alert).lidDroop);
    applyExpression(EyeGesture::nod, expected.pose, {}, (duration - 0.0001) / duration);
    for (const Channel channel : allChannels) {
        if (channel != Channel::emoteSeed) {
            EXPECT_DOUBLE_EQ(face.drive.pose[channel], expected.pose[channel]) << indexOf(channel);
        }
    }

    // Fractions below 0 and NaN both go to the start.
    for (const double fraction : { -1.0, std::numeric_limits<double>::quiet_NaN() }) {
        face.engine.seek(EyeGesture::yawn, fraction);
        EXPECT_DOUBLE_EQ(face.engine.elapsed(), 0);
    }
    face.engine.seek(EyeGesture::yawn, 0.5);
    EXPECT_DOUBLE_EQ(face.engine.elapsed(), face.engine.durationOf(EyeGesture::yawn) / 2);
}

// The rows fit one rule: begin in greetingGestures at a place set by warmth, then take the first
// one that is playable and not the last one used. Bond 0.8 begins at loveStruck, 0.5 at
// sparkleExcited and 0.1 at happy. With happy the only one left to choose, it may repeat. A hurt
// pet glances away instead, and does nothing if the style can't show that.
TEST(GestureEngine, GreetingsFollowWarmthAndDoNotRepeat)
{
    struct Case {
        const char* name;
        double bond;
        double hurt;
        // When empty, the style sets no limit on what can be played.
        std::optional<ChannelSet> playable;
        std::vector<std::optional<EyeGesture>> greetings;
    };
    const Case cases[] = {
        { "warm", 0.8, 0, {}, { EyeGesture::loveStruck, EyeGesture::sparkleExcited, EyeGesture::loveStruck } },
        { "fond", 0.5, 0, {}, { EyeGesture::sparkleExcited, EyeGesture::happy, EyeGesture::sparkleExcited } },
        { "new", 0.1, 0, {}, { EyeGesture::happy, EyeGesture::lockOn, EyeGesture::happy } },
        { "no iris motifs", 0.8, 0, channelsWithout({ Channel::irisMotif }), { EyeGesture::happy, EyeGesture::lockOn } },
        { "only the mouth", 0.1, 0, channelsWithout({ Channel::gazeX }), { EyeGesture::happy, EyeGesture::happy } },
        { "wary", 0.8, 0.6, {}, { EyeGesture::glanceAway, EyeGesture::glanceAway } },
        { "wary, no gaze", 0.8, 0.6, channelsWithout({ Channel::gazeX }), { std::nullopt } },
    };
    for (const Case& c : cases) {
        // One face serves all greetings of a row, because avoiding a repeat depends on the engine
        // remembering the last one.
        Face face(21);
        face.engine.feed().temper.bond = c.bond;
        face.engine.feed().temper.feelings.hurt = c.hurt;
        face.engine.feed().playable = c.playable;
        for (const auto& expected : c.greetings) {
            face.engine.feed().spontaneous = true;
            face.engine.greetSoon();
            EXPECT_LE(face.engine.countdown(), 0.3) << c.name;
            // The countdown is at most 0.3 s, or 4.8 frames, so the greeting falls on the fifth
            // step at the latest and six steps are enough.
            for (int i = 0; i < 6; ++i)
                face.step();
            EXPECT_FALSE(face.engine.greetPending()) << c.name;
            EXPECT_EQ(face.engine.current(), expected) << c.name;
            if (!expected) {
                const double base = MoodProfile::of(EyeMood::alert).gestureIntervalS;
                // Restarted from the interval at the beat, then counted down for what was left of the steps.
                const double interval = temperbias::interval(face.engine.feed().temper, base);
                EXPECT_LE(face.engine.countdown(), interval) << c.name;
                // With the beat on the fifth step, the sixth has already taken one frame off the
                // new interval, so the countdown lies within two frames of it.
                EXPECT_GT(face.engine.countdown(), interval - 2 * frameS) << c.name;
            }
            // Nothing else may start on its own while the greeting plays out, or it would get
            // mixed up with the next one.
            face.engine.feed().spontaneous = false;
            // When no greeting played there is nothing to finish, and this runs on to its 60 s
            // cap.
            face.stepUntilFinished(frameS);
        }
    }
}

// Whether a sleeping face may play the gesture: a sleep gesture, or one picked in sleep.
bool sleepsThrough(EyeGesture gesture)
{
    // The second test lets in waking gestures that also suit sleep, such as the peek and the yawn.
    return isSleepGesture(gesture) || gestureDef(gesture).allowsMood(EyeMood::asleep);
}

TEST(GestureEngine, AsleepTheGreetingWaits)
{
    Face face(4, EyeMood::asleep);
    face.engine.greetSoon();
    std::set<EyeGesture> played;
    // 24,000 frames are 25 minutes of sleep, long enough for many picks, and the greeting has to
    // stay pending through all of them.
    for (int i = 0; i < 20 * 60 * 20; ++i) {
        face.step();
        if (const auto gesture = face.engine.current())
            played.insert(*gesture);
        ASSERT_TRUE(face.engine.greetPending());
    }
    for (const EyeGesture greeting : greetingGestures)
        EXPECT_FALSE(played.contains(greeting));
    ASSERT_FALSE(played.empty());
    for (const EyeGesture gesture : played)
        EXPECT_TRUE(sleepsThrough(gesture)) << enumName(gesture);

    face.engine.feed().mood = EyeMood::alert;
    face.stepUntilFinished(frameS);
    // Asking again makes the countdown short whatever the previous gesture left there, so one
    // second is ample for the greeting to come up.
    face.engine.greetSoon();
    face.stepUntilBusy(1);
    EXPECT_FALSE(face.engine.greetPending());
}

// What a long run of a face left alone played.
struct RunLog {
    std::map<std::string, int> routines;
    std::map<EyeGesture, int> picks; // gestures started outside routines
    int rarities = 0;
    int mischief = 0;
    int mumbles = 0;
    std::set<DreamKind> dreams;
    // The countdown read on the step a dream ended, which is the quiet time that follows it.
    std::vector<double> afterDreamS;
    // Both flags start true and go false for good at the first beat or gap that is wrong.
    bool routineBeatsInOrder = true;
    bool routineGapsInRange = true;
};

RunLog runAlone(GestureEngine& engine, double seconds)
{
    RunLog log;
    EyeDrive drive;
    int lastFinished = engine.finishedCount();
    std::optional<EyeGesture> lastCurrent;
    std::optional<std::string> routineName;
    std::size_t routineBeat = 0;
    for (double t = 0; t < seconds; t += frameS) {
        const MoodProfile& profile = MoodProfile::of(engine.feed().mood);
        drive.reset(profile.lidDroop);
        // Read before advance(), which may end the dream. Together with the missing routine
        // afterwards it marks the step on which the dream stopped.
        const bool wasDreaming = engine.dreaming().has_value();
        engine.advance(drive, profile, frameS);
        // The take calls hand over an event once and clear it, so they are made on every frame;
        // left for later, two events could be counted as one.
        if (engine.takeRarityPlayed())
            ++log.rarities;
        if (engine.takeMischiefSpent())
            ++log.mischief;
        if (engine.takeMumble())
            ++log.mumbles;
        if (const auto dream = engine.dreaming())
            log.dreams.insert(*dream);
        if (wasDreaming && !engine.routine())
            log.afterDreamS.push_back(engine.countdown());

        const auto& routine = engine.routine();
        // The finished count catches the same gesture played twice running, which comparing the
        // gesture alone would miss.
        const bool started = engine.current() && (engine.current() != lastCurrent || engine.finishedCount() != lastFinished);
        // Handled before the beat check below, so that a new routine's first gesture is compared
        // with its beat 0. Forgetting the name once no routine runs lets the same routine count
        // again later.
        if (routine && routine->name != routineName.value_or("")) {
            routineName = routine->name;
            routineBeat = 0;
            ++log.routines[routine->name];
        }
        if (!routine)
            routineName.reset();
        if (started && routine) {
            // The size is tested first, so an extra beat is reported as out of order and not read
            // past the end.
            if (routineBeat >= routine->gestures.size() || routine->gestures[routineBeat] != *engine.current())
                log.routineBeatsInOrder = false;
            ++routineBeat;
        } else if (started) {
            ++log.picks[*engine.current()];
        }
        // Between beats the countdown holds the routine's gap, stretched by .75 to 1.25.
        if (routine && !engine.current() && engine.finishedCount() != lastFinished) {
            // beat() counts the beats begun, so it is 1 after the first gesture and the gap that
            // follows has index 0. A gap of 2 s may then show as anything from 1.5 to 2.5 s.
            const double gap = routine->gapsS[static_cast<std::size_t>(engine.beat() - 1)];
            if (engine.countdown() < 0.75 * gap - 1e-9 || engine.countdown() > 1.25 * gap + 1e-9)
                log.routineGapsInRange = false;
        }
        // Updated last, as the checks above need the values of the previous frame.
        lastFinished = engine.finishedCount();
        lastCurrent = engine.current();
    }
    return log;
}

// The log keeps only names, so a routine's rarity has to be looked up again in the rare list.
bool isRareRoutine(const std::string& name)
{
    const auto rare = rareRoutines();
    return std::any_of(rare.begin(), rare.end(), [&](const Routine& r) { return r.name == name; });
}

TEST(GestureEngine, RoutinesPlayTheirBeatsInOrderWithTheirGaps)
{
    GestureEngine engine(99);
    engine.feed().mood = EyeMood::relaxed;
    // Four simulated hours, or 230,400 frames, give several different routines time to come up.
    const RunLog log = runAlone(engine, 4 * 3600);
    EXPECT_TRUE(log.routineBeatsInOrder);
    EXPECT_TRUE(log.routineGapsInRange);
    EXPECT_GE(log.routines.size(), 5u);
    // Without a mind there is no wall clock, so nothing rare and no routine gated by age.
    EXPECT_EQ(log.rarities, 0);
    for (const auto& [name, count] : log.routines) {
        EXPECT_FALSE(isRareRoutine(name)) << name;
        EXPECT_NE(name, "knowingLook");
        EXPECT_NE(name, "checksOnYou");
    }
    // Blinks and other zero-weight gestures are never picked on their own.
    for (const auto& [gesture, count] : log.picks)
        EXPECT_GT(gestureDef(gesture).weight, 0) << static_cast<int>(gesture);
    EXPECT_GT(log.mischief, 0);
}

TEST(GestureEngine, RoutinesTheStyleCannotShowAreNeverPicked)
{
    GestureEngine engine(7);
    engine.feed().playable = channelsWithout({ Channel::gazeX });
    // The clock and the high age open up the rare and age-gated routines, so that these are put to
    // the playable test too.
    engine.feed().nowMs = someNowMs;
    engine.feed().temper.feelings.ageDays = 400;
    const RunLog log = runAlone(engine, 6 * 3600);
    // With no routines in the log the loop below would pass without checking anything.
    ASSERT_FALSE(log.routines.empty());
    for (const auto& [name, count] : log.routines) {
        const auto all = isRareRoutine(name) ? rareRoutines() : routines();
        const auto routine = std::find_if(all.begin(), all.end(), [&name = name](const Routine& r) { return r.name == name; });
        // Guards the dereference on the next line. It also means each logged name has to come from
        // one of the two lists.
        ASSERT_NE(routine, all.end()) << name;
        for (const EyeGesture gesture : routine->gestures)
            EXPECT_TRUE(capability::playableWith(gesture, *engine.feed().playable)) << name;
    }
    for (const auto& [gesture, count] : log.picks)
        EXPECT_TRUE(capability::playableWith(gesture, *engine.feed().playable)) << static_cast<int>(gesture);
}

TEST(GestureEngine, RareRoutinesNeedAClockAndAnAge)
{
    struct Case {
        std::int64_t ageDays;
        bool oldFriendAllowed;
    };
    // A pet 10 days old must not show oldFriend. One of 200 days may, but the test doesn't insist,
    // as the pick is random.
    for (const Case c : { Case { 10, false }, Case { 200, true } }) {
        GestureEngine engine(1234);
        engine.feed().nowMs = someNowMs;
        engine.feed().temper.feelings.ageDays = c.ageDays;
        const RunLog log = runAlone(engine, 8 * 3600);
        int rare = 0;
        for (const auto& [name, count] : log.routines) {
            if (isRareRoutine(name))
                rare += count;
            if (!c.oldFriendAllowed) {
                EXPECT_NE(name, "oldFriend");
            }
        }
        EXPECT_GT(rare, 0) << c.ageDays;
        // Each start of a rare routine must raise the rarity event exactly once, or the two counts
        // drift apart.
        EXPECT_EQ(rare, log.rarities) << c.ageDays;
    }

    // A rare routine within the last three days holds the next one back.
    GestureEngine recent(1234);
    recent.feed().nowMs = someNowMs;
    // An hour before the engine's clock. The feed's time isn't moved during the run, so the last
    // rarity stays an hour old however many frames pass.
    recent.feed().temper.rareAtMs = someNowMs - 3'600'000;
    EXPECT_EQ(runAlone(recent, 4 * 3600).rarities, 0);
}

TEST(GestureEngine, SleepingPetDreamsAndRestsAfterward)
{
    GestureEngine engine(555);
    engine.feed().mood = EyeMood::asleep;
    const RunLog log = runAlone(engine, 6 * 3600);
    EXPECT_GE(log.dreams.size(), 3u);
    ASSERT_FALSE(log.afterDreamS.empty());
    for (const double quiet : log.afterDreamS) {
        // After a dream the pet lies quiet for 15 to 45 s before anything else begins.
        EXPECT_GE(quiet, 15 - 1e-9);
        EXPECT_LE(quiet, 45 + 1e-9);
    }
    EXPECT_TRUE(log.routineBeatsInOrder);
    for (const auto& [gesture, count] : log.picks)
        EXPECT_TRUE(sleepsThrough(gesture)) << enumName(gesture);
    EXPECT_GT(log.mumbles, 0);
}

TEST(GestureEngine, PlayDreamStartsAnEpisodeAndReportsItsLength)
{
    GestureEngine engine(42);
    engine.feed().rate = 1.5;
    const double length = engine.playDream(DreamKind::flying);
    ASSERT_GT(length, 0);
    ASSERT_TRUE(engine.routine());
    EXPECT_EQ(engine.routine()->name, "dream:flying");
    EXPECT_EQ(engine.dreaming(), DreamKind::flying);
    EXPECT_EQ(engine.current(), engine.routine()->gestures.front());
    EXPECT_EQ(engine.beat(), 1);
    // Rate stretches the gestures but not the gaps: a beat of 1 s followed by a gap of 2 s takes 1
    // * 1.5 + 2 = 3.5 s.
    double expected = 0;
    for (const EyeGesture gesture : engine.routine()->gestures)
        expected += engine.durationOf(gesture) * 1.5;
    for (const double gap : engine.routine()->gapsS)
        expected += gap;
    EXPECT_DOUBLE_EQ(length, expected);

    // A trigger drops the dream.
    engine.trigger(EyeGesture::halfWake);
    EXPECT_FALSE(engine.routine());
    EXPECT_FALSE(engine.dreaming());
    // dreaming() is empty once the episode is dropped, while dream() still names the last one.
    EXPECT_EQ(engine.dream(), DreamKind::flying);
}

TEST(GestureEngine, MumblesWhileAsleepOnlySometimes)
{
    int said = 0;
    // A fresh engine for each seed makes 200 independent tries at the same chance.
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        GestureEngine engine(seed);
        engine.feed().mood = EyeMood::asleep;
        engine.trigger(EyeGesture::mumble);
        if (const auto mumble = engine.takeMumble()) {
            EXPECT_EQ(*mumble, DreamKind::sleepTalk);
            ++said;
        }
        // Taking the mumble clears it, so a second call must come back empty even when the first
        // one held something.
        EXPECT_FALSE(engine.takeMumble());
        engine.feed().mood = EyeMood::alert;
        engine.trigger(EyeGesture::mumble);
        EXPECT_FALSE(engine.takeMumble());
    }
    // Strictly between 100 and 160 of the 200 tries must speak, which is loose enough for chance
    // but rules out always and never.
    EXPECT_GT(said, 200 * 0.5);
    EXPECT_LT(said, 200 * 0.8);
}

TEST(GestureEngine, LowBatteryLeansTowardSleepyGestures)
{
    // The part of all free picks, those outside routines, that went to one gesture. Shares are
    // compared instead of counts because tiredness also lengthens the waits and so lowers the
    // number of picks.
    const auto share = [](double tiredness, EyeGesture gesture, EyeMood mood) {
        GestureEngine engine(77);
        engine.feed().mood = mood;
        engine.feed().tiredness = tiredness;
        const RunLog log = runAlone(engine, 6 * 3600);
        int total = 0;
        for (const auto& [g, count] : log.picks)
            total += count;
        return log.picks.contains(gesture) ? static_cast<double>(log.picks.at(gesture)) / total : 0.0;
    };
    EXPECT_GT(share(1, EyeGesture::yawn, EyeMood::groggy), share(0, EyeGesture::yawn, EyeMood::groggy) * 1.3);
    // Tired laughs must fall below 1 / 1.3, about 0.77, of the rested share.
    EXPECT_LT(share(1, EyeGesture::laugh, EyeMood::excited), share(0, EyeGesture::laugh, EyeMood::excited) / 1.3);
}

TEST(GestureEngine, VariationsStayInTheirRanges)
{
    const EyeGesture gestures[] = { EyeGesture::blink, EyeGesture::beatBob, EyeGesture::nod, EyeGesture::winkLeft,
        EyeGesture::glanceAway, EyeGesture::laugh, EyeGesture::scanSuspicious, EyeGesture::deepBreath };
    for (const EyeMood mood : { EyeMood::alert, EyeMood::asleep }) {
        for (const EyeGesture gesture : gestures) {
            GestureEngine engine(2718);
            engine.feed().mood = mood;
            const double a = engine.durationOf(gesture);
            // Longer gestures may be bent further out of shape: none at 0.8 s or below, all of it
            // from 1.5 s. At 1 s the spread is 0.2 / 0.7, about 0.29, which caps the skew near
            // 0.05.
            const double spread = std::clamp((a - 0.8) / 0.7, 0.0, 1.0);
            bool sawHold = false;
            bool sawBigGlance = false;
            for (int i = 0; i < 400; ++i) {
                engine.trigger(gesture);
                const Variation& v = engine.variation();
                const auto name = std::string(enumName(gesture));
                EXPECT_GE(v.intensity, 0.86) << name;
                EXPECT_LE(v.intensity, 1.16) << name;
                EXPECT_GE(v.tempo, 0.92) << name;
                EXPECT_LE(v.tempo, 1.10) << name;
                EXPECT_TRUE(v.side == 1 || v.side == -1) << name;
                EXPECT_GE(v.emoteSeed, 0) << name;
                EXPECT_LT(v.emoteSeed, 1) << name;
                EXPECT_LE(std::abs(v.skew), 0.18 * spread + 1e-12) << name;
                EXPECT_LE(std::abs(v.lean), 0.14 * spread + 1e-12) << name;
                if (plainGestures.contains(gesture)) {
                    // Works on a copy with the four permitted fields set back to neutral. If it
                    // then equals the default, a plain gesture got no hold, glance, hesitation or
                    // other reshaping.
                    Variation timing = v;
                    timing.intensity = 1;
                    timing.tempo = 1;
                    timing.side = 1;
                    timing.emoteSeed = 0;
                    EXPECT_EQ(timing, Variation {}) << name;
                }
                if (v.holdDepth > 0) {
                    sawHold = true;
                    EXPECT_GE(a, 0.9) << name;
                    EXPECT_LE(v.holdDepth, 1) << name;
                    EXPECT_GE(v.holdAt, 0.35) << name;
                    EXPECT_LE(v.holdAt, 0.65) << name;
                    EXPECT_GE(v.holdWidth, 0.09) << name;
                    EXPECT_LE(v.holdWidth, 0.15) << name;
                    // A play has either a hold or a hesitation, not both.
                    EXPECT_EQ(v.hesitation, 0) << name;
                }
                if (mood == EyeMood::asleep) {
                    EXPECT_EQ(v.glanceX, 0) << name;
                } else if (std::abs(v.glanceX) > 0.5) {
                    sawBigGlance = true;
                    EXPECT_GE(a, 1.2) << name;
                    EXPECT_LE(std::abs(v.glanceX), 0.9) << name;
                }
                if (v.hesitation > 0) {
                    EXPECT_GE(a, 1.4) << name;
                    EXPECT_LE(v.hesitation, 0.09) << name;
                }
                if (v.release < 1) {
                    EXPECT_GE(a, 1) << name;
                    EXPECT_GE(v.release, 0.72) << name;
                    EXPECT_LE(v.release, 0.88) << name;
                }
            }
            const bool canHold = a >= 0.9 && !plainGestures.contains(gesture);
            // Works both ways: gestures that are long enough and not plain must hold at least once
            // in 400 plays, and the others must not hold at all.
            EXPECT_EQ(sawHold, canHold) << enumName(gesture);
            if (mood != EyeMood::asleep && canHold && a >= 1.2) {
                EXPECT_TRUE(sawBigGlance) << enumName(gesture);
            }
        }
    }
}

TEST(GestureEngine, TheSameSeedReplaysTheSamePlays)
{
    const auto record = [](std::uint64_t seed) {
        GestureEngine engine(seed);
        std::vector<std::pair<int, Variation>> plays;
        EyeDrive drive;
        int last = -1;
        for (int i = 0; i < 20000; ++i) {
            drive.reset(0);
            engine.advance(drive, MoodProfile::of(EyeMood::alert), frameS);
            // -1 stands for idle, so a play is recorded when the engine goes from idle or from
            // another gesture into this one.
            const int now = engine.current() ? static_cast<int>(*engine.current()) : -1;
            if (now != last && now >= 0)
                plays.emplace_back(now, engine.variation());
            last = now;
        }
        return plays;
    };
    const auto first = record(31);
    // Two empty records would be equal too and prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, record(31));
    EXPECT_NE(first, record(32));
}

// An engine stepped only when it says it starts or ends a gesture plays what one stepped
// every frame plays, in the same order and with the same variations.
TEST(GestureEngine, SteppedWhenAChangeIsDueItPlaysTheSame)
{
    // Stepping by dueInS() jumps straight to the next start or end. The records can match only if
    // random draws depend on those changes and not on how many steps were taken.
    const auto record = [](bool byDue, int& steps) {
        GestureEngine engine(31);
        std::vector<std::pair<int, Variation>> plays;
        EyeDrive drive;
        int last = -1;
        steps = 0;
        // Stops at 40 plays; the step limit is there so an engine that stops playing can't loop
        // forever.
        while (plays.size() < 40 && steps < 100'000) {
            const double dt = byDue ? engine.dueInS() : frameS;
            EXPECT_TRUE(std::isfinite(dt));
            drive.reset(0);
            engine.advance(drive, MoodProfile::of(EyeMood::alert), dt);
            ++steps;
            const int playing = engine.current() ? static_cast<int>(*engine.current()) : -1;
            if (playing != last && playing >= 0)
                plays.emplace_back(playing, engine.variation());
            last = playing;
        }
        return plays;
    };
    int frameSteps = 0;
    int dueSteps = 0;
    const auto framed = record(false, frameSteps);
    const auto due = record(true, dueSteps);
    // Equal sizes are asserted first because the loop below indexes both records together.
    ASSERT_EQ(framed.size(), 40u);
    ASSERT_EQ(due.size(), framed.size());
    for (std::size_t i = 0; i < due.size(); ++i) {
        EXPECT_EQ(due[i].first, framed[i].first) << i;
        EXPECT_TRUE(due[i].second == framed[i].second) << i;
    }
    // Jumping has to take less than a fifth of the steps, otherwise waiting for dueInS() would
    // save little over running every frame.
    EXPECT_LT(dueSteps * 5, frameSteps);

    GestureEngine quiet(31);
    quiet.feed().spontaneous = false;
    // Infinity means there is no change to wait for, so a caller must not pass this value on to
    // advance() as a time step.
    EXPECT_EQ(quiet.dueInS(), std::numeric_limits<double>::infinity()) << "it plays nothing of its own accord";
}

TEST(GestureEngine, PlayfulnessByMood)
{
    struct Case {
        EyeMood mood;
        double value;
    };
    // Zero for asleep and gloomy means no playfulness at all in those moods, while excited has the
    // highest value in the table.
    const Case cases[] = { { EyeMood::excited, 0.35 }, { EyeMood::alert, 0.2 }, { EyeMood::spooked, 0.2 },
        { EyeMood::relaxed, 0.12 }, { EyeMood::dreamy, 0.08 }, { EyeMood::asleep, 0 }, { EyeMood::gloomy, 0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GestureEngine::playfulness(c.mood), c.value) << enumName(c.mood);
}

}
}
