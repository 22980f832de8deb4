#include "pet/gestures/gesture_def.h"
#include "pet/gestures/gesture_sets.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace pemmo {
namespace {

TEST(GestureCatalogue, IndicesOfTheFixedPlaces)
{
    struct Case {
        EyeGesture gesture;
        int index;
    };
    const Case cases[] = {
        { EyeGesture::blink, 0 }, { EyeGesture::wideSurprise, 16 }, { EyeGesture::dilateBreath, 17 },
        { EyeGesture::flinch, 30 }, { EyeGesture::thinking, 48 }, { EyeGesture::wish, 60 },
        { EyeGesture::hide, 61 }, { EyeGesture::snore, 62 }, { EyeGesture::remFlicker, 72 },
        { EyeGesture::nuzzle, 83 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(c.gesture), c.index) << enumName(c.gesture);
    EXPECT_EQ(eyeGestureCount, 84);
    EXPECT_EQ(eyeGestureCount - firstSleepGesture, 22);
    EXPECT_FALSE(isSleepGesture(EyeGesture::hide));
    EXPECT_TRUE(isSleepGesture(EyeGesture::snore));
}

TEST(GestureCatalogue, EveryGestureHasASoundDefinition)
{
    ASSERT_EQ(gestureDefs().size(), 84u);
    std::set<std::string_view> labels;
    for (int i = 0; i < eyeGestureCount; ++i) {
        const auto gesture = static_cast<EyeGesture>(i);
        const GestureDef& def = gestureDef(gesture);
        const std::string name(enumName(gesture));
        EXPECT_EQ(def.gesture, gesture) << name;
        EXPECT_EQ(&gestureDefs()[i], &def) << name;
        EXPECT_FALSE(def.label.empty()) << name;
        EXPECT_LE(def.label.size(), 20u) << name;
        EXPECT_TRUE(labels.insert(def.label).second) << "label used twice: " << def.label;
        // Lengths of the order a GIF clip shows (.6 to 4 s), the shortest blinks and darts below.
        EXPECT_GE(def.durationS, 0.3) << name;
        EXPECT_LE(def.durationS, 4.0) << name;
        EXPECT_GE(def.weight, 0.0) << name;
        // Sleep gestures play only in sleep; waking ones never in sleep, but for the peek and the yawn.
        const bool pickedAsleep = def.allowsMood(EyeMood::asleep);
        const bool sleepOnly = isSleepGesture(gesture);
        EXPECT_EQ(pickedAsleep, sleepOnly || gesture == EyeGesture::peek || gesture == EyeGesture::yawn) << name;
        if (sleepOnly) {
            EXPECT_EQ(def.moods, MoodSet { EyeMood::asleep }) << name;
        }
    }
}

// What the opening definitions are for: a resting face mostly looks about, blinks are quick,
// mirrored gestures behave alike, and faces keep to the moods they suit.
TEST(GestureCatalogue, TheOpeningGesturesLookAboutAndKeepToTheirMoods)
{
    using enum EyeGesture;
    // Darting the eyes is the commonest spontaneous pick.
    const double dart = gestureDef(dartLeft).weight;
    for (const GestureDef& def : gestureDefs())
        EXPECT_LE(def.weight, dart) << enumName(def.gesture);
    // One blink is quicker than two, and a slow blink slower still, under a second.
    EXPECT_LT(gestureDef(blink).durationS, gestureDef(doubleBlink).durationS);
    EXPECT_LT(gestureDef(doubleBlink).durationS, gestureDef(slowBlink).durationS);
    EXPECT_LT(gestureDef(slowBlink).durationS, 1.0);
    for (const auto& [left, right] : { std::pair { winkLeft, winkRight }, std::pair { dartLeft, dartRight } }) {
        EXPECT_EQ(gestureDef(left).durationS, gestureDef(right).durationS) << enumName(left);
        EXPECT_EQ(gestureDef(left).weight, gestureDef(right).weight) << enumName(left);
        EXPECT_EQ(gestureDef(left).moods, gestureDef(right).moods) << enumName(left);
    }

    struct Case {
        EyeGesture gesture;
        EyeMood mood;
        bool picked;
    };
    const Case cases[] = {
        { peek, EyeMood::asleep, true }, // a sleeping pet peeks
        { peek, EyeMood::alert, false },
        { yawn, EyeMood::groggy, true },
        { yawn, EyeMood::excited, false },
        { winkLeft, EyeMood::excited, true },
        { winkLeft, EyeMood::gloomy, false },
        { winkLeft, EyeMood::spooked, false },
        { crossEyed, EyeMood::gloomy, false },
        { rollEyes, EyeMood::gloomy, true },
        { squint, EyeMood::cold, true },
        { squint, EyeMood::excited, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gestureDef(c.gesture).allowsMood(c.mood), c.picked) << enumName(c.gesture) << " " << enumText(c.mood);
    // Looking about suits every waking mood.
    for (const EyeGesture look : { dartUp, glanceAway, scanSuspicious, lockOn }) {
        for (int i = 0; i < eyeMoodCount; ++i) {
            const auto mood = static_cast<EyeMood>(i);
            EXPECT_EQ(gestureDef(look).allowsMood(mood), mood != EyeMood::asleep) << enumName(look);
        }
    }
}

TEST(GestureCatalogue, MoodsOfASpontaneousPick)
{
    const GestureDef& dart = gestureDef(EyeGesture::dartLeft);
    for (int i = 0; i < eyeMoodCount; ++i) {
        const auto mood = static_cast<EyeMood>(i);
        EXPECT_EQ(dart.allowsMood(mood), mood != EyeMood::asleep) << enumText(mood);
    }
    EXPECT_TRUE(gestureDef(EyeGesture::squint).allowsMood(EyeMood::cold));
    EXPECT_FALSE(gestureDef(EyeGesture::squint).allowsMood(EyeMood::excited));
    // Blinks are never picked on their own, but are defined for every waking mood.
    for (const EyeGesture blink : { EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink })
        EXPECT_EQ(gestureDef(blink).weight, 0) << enumName(blink);
    // Something can be picked in every mood.
    for (int i = 0; i < eyeMoodCount; ++i) {
        const auto mood = static_cast<EyeMood>(i);
        int pickable = 0;
        for (const GestureDef& def : gestureDefs())
            pickable += def.weight > 0 && def.allowsMood(mood) ? 1 : 0;
        EXPECT_GE(pickable, 5) << enumText(mood);
    }
}

TEST(GestureCatalogue, Sets)
{
    using enum EyeGesture;
    struct Case {
        const char* name;
        GestureSet set;
        std::initializer_list<EyeGesture> members;
    };
    const Case cases[] = {
        { "lively", livelyGestures, { laugh, sparkleExcited, happy, giggle, party, beatBob, nod, dartLeft, dartRight, curious } },
        { "sleepy", sleepyGestures, { slowBlink, yawn, sadDroop, bored, content, dilateBreath, peek } },
        { "mischief", mischiefGestures, { zany, cheeky, smug, sideEye, winkLeft, winkRight, scanSuspicious, crossEyed } },
        { "fond", fondGestures, { loveStruck, smitten, content, happy, bashful, lockOn, starryEyed } },
        { "plain", plainGestures, { blink, doubleBlink, slowBlink, beatBob, hide } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set.size(), static_cast<int>(c.members.size())) << c.name;
        for (const EyeGesture member : c.members)
            EXPECT_TRUE(c.set.contains(member)) << c.name << " " << enumName(member);
    }
    // The last gesture lives in the second word of the set.
    EXPECT_TRUE(GestureSet { nuzzle }.contains(nuzzle));
    EXPECT_FALSE(GestureSet { nuzzle }.contains(blink));
    EXPECT_FALSE(livelyGestures.contains(static_cast<EyeGesture>(200)));

    const std::array<EyeGesture, 4> greetings { loveStruck, sparkleExcited, happy, lockOn };
    EXPECT_EQ(greetingGestures, greetings);
}

}
}
