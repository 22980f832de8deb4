/*
 * Keeps one constant row per gesture and hands it out by gesture value or as a whole table. A
 * row's position is its gesture's numeric value, so a lookup is a plain array index, and a
 * compile-time check stops the build when the two drift apart. The engine reads a row's length to
 * time a play, and walks the whole table, filtering by mood and weighing by weight, when it picks
 * a gesture on its own. Weights are relative, not percentages, because the pick adds up those of
 * the gestures that qualify. Nothing here changes at run time.
 */
#include "pet/gestures/gesture_def.h"

#include <array>
#include <cstddef>

namespace pemmo {
namespace {

using enum EyeGesture;
using enum EyeMood;

// Blinks weigh 0: the eye life blinks on its own. The cover, the walk, the wish and
// the beat bob belong to games, movement, wants and music, so they weigh 0 too, as do
// the flinch and the dizzy spin, which answer a touch or a shake. Sleep gestures list
// only `asleep`; the few that would look odd out of a dream (flying, whimpering) are
// left to dream episodes.
constexpr std::array<GestureDef, eyeGestureCount> definitions { {
    { blink, "Blink", 0.34, 0, {} },
    { doubleBlink, "Double blink", 0.5, 0, {} },
    { slowBlink, "Slow blink", 0.9, 0, {} },
    { winkLeft, "Wink", 0.45, 5, { alert, excited, relaxed } },
    { winkRight, "Wink (right)", 0.45, 5, { alert, excited, relaxed } },
    { squint, "Squint", 1.1, 7, { squinting, cold, alert } },
    { peek, "Peek", 1.4, 12, { asleep } },
    { yawn, "Yawn", 1.8, 12, { groggy, dreamy, asleep } },
    { dartLeft, "Dart left", 0.6, 14, {} },
    { dartRight, "Dart right", 0.6, 14, {} },
    { dartUp, "Look up", 0.8, 8, {} },
    { glanceAway, "Glance away", 1.0, 10, {} },
    { rollEyes, "Roll eyes", 1.2, 6, { alert, relaxed, gloomy } },
    { crossEyed, "Cross-eyed", 0.9, 4, { excited, alert } },
    { scanSuspicious, "Suspicious scan", 2.2, 6, {} },
    { lockOn, "Look at you", 1.6, 9, {} },
    { wideSurprise, "Surprise", 0.8, 6, { alert, excited, spooked } },
    { dilateBreath, "Wide soft eyes", 2.0, 6, { relaxed, dreamy, groggy } },
    { loveStruck, "Love-struck", 1.8, 5, { relaxed, excited, alert } },
    { angryGlare, "Glare", 1.4, 2, { gloomy, cold } },
    { sadDroop, "Sad droop", 2.0, 4, { gloomy, groggy } },
    { laugh, "Laugh", 1.6, 5, { excited, relaxed } },
    { sparkleExcited, "Sparkle", 1.4, 6, { excited, alert } },
    { dizzySpiral, "Dizzy", 2.0, 0, {} },
    { confused, "Confused", 1.6, 4, {} },
    { shiver, "Shiver", 1.2, 6, { cold, spooked } },
    { sneeze, "Sneeze", 1.3, 2, { cold, alert } },
    { headShake, "Shake head", 1.0, 3, { alert, gloomy, squinting } },
    { nod, "Nod", 0.9, 5, { alert, relaxed, excited } },
    { wave, "Wave", 1.5, 2, { alert, excited } },
    { flinch, "Flinch", 0.5, 0, {} },
    { startle, "Startle", 0.7, 2, { spooked } },
    { beatBob, "Bob to the beat", 0.6, 0, {} },
    { party, "Party", 2.4, 3, { excited } },
    { zany, "Zany", 1.6, 3, { excited } },
    { pleading, "Pleading eyes", 1.8, 2, { gloomy, relaxed } },
    { coolShades, "Cool shades", 2.2, 2, { squinting, alert, excited } },
    { mindBlown, "Mind blown", 2.0, 1, { excited, spooked } },
    { smitten, "Smitten", 1.8, 3, { relaxed, dreamy } },
    { starryEyed, "Starry-eyed", 1.8, 3, { excited, dreamy } },
    { regal, "Regal", 2.0, 2, { alert, relaxed } },
    { bashful, "Bashful", 1.6, 3, { relaxed, dreamy } },
    { scream, "Scream", 1.4, 1, { spooked } },
    { happy, "Happy", 1.4, 6, { alert, relaxed, excited } },
    { giggle, "Giggle", 1.2, 5, { excited, relaxed } },
    { cheeky, "Cheeky", 1.3, 4, { alert, excited } },
    { content, "Content", 2.0, 6, { relaxed, dreamy, groggy } },
    { shocked, "Shocked", 1.0, 2, { spooked, alert } },
    { thinking, "Thinking", 2.2, 5, { alert, relaxed, gloomy } },
    { sideEye, "Side-eye", 1.4, 5, { alert, gloomy, squinting } },
    { bored, "Bored", 2.2, 4, { gloomy, groggy, relaxed } },
    { scared, "Scared", 1.6, 3, { spooked } },
    { grumpy, "Grumpy", 1.6, 3, { gloomy, cold, groggy } },
    { smug, "Smug", 1.5, 4, { alert, relaxed } },
    { curious, "Curious", 1.5, 8, { alert, excited, relaxed } },
    { disgusted, "Disgusted", 1.3, 1, { gloomy, cold } },
    { shrug, "Shrug", 1.2, 3, { alert, relaxed } },
    { tailFlick, "Tail flick", 0.7, 5, {} },
    { walk, "Walk", 2.4, 0, {} },
    { earTwitch, "Ear twitch", 0.5, 5, {} },
    { wish, "Make a wish", 3.0, 0, {} },
    { hide, "Hide", 2.0, 0, {} },
    { snore, "Snore", 2.6, 8, { asleep } },
    { snort, "Snort", 0.8, 2, { asleep } },
    { deepBreath, "Deep breath", 3.0, 8, { asleep } },
    { deepSigh, "Deep sigh", 2.4, 4, { asleep } },
    { contentSigh, "Contented sigh", 2.2, 5, { asleep } },
    { sleepShift, "Shift in sleep", 1.8, 4, { asleep } },
    { sleepStretch, "Sleepy stretch", 2.6, 2, { asleep } },
    { curlUp, "Curl up", 2.4, 2, { asleep } },
    { sleepTwitch, "Twitch", 0.6, 4, { asleep } },
    { halfWake, "Half awake", 2.4, 1, { asleep } },
    { remFlicker, "Dream flicker", 1.6, 4, { asleep } },
    { mumble, "Mumble", 1.8, 3, { asleep } },
    { dreamSmile, "Dream smile", 2.0, 3, { asleep } },
    { sleepGiggle, "Sleep giggle", 1.6, 2, { asleep } },
    { dreamFrown, "Dream frown", 2.0, 1, { asleep } },
    { sniffle, "Sniffle", 1.2, 2, { asleep } },
    { whimper, "Whimper", 1.6, 0, { asleep } },
    { paddle, "Paddle", 2.2, 1, { asleep } },
    { chew, "Chew", 1.6, 2, { asleep } },
    { lipSmack, "Lip smack", 1.0, 2, { asleep } },
    { dreamFly, "Dream of flying", 3.2, 0, { asleep } },
    { nuzzle, "Nuzzle", 2.0, 2, { asleep } },
} };

// Compares each row's gesture with its index. A missing row is caught as well: the array has a
// fixed length, so rows left out at the end are filled with the default gesture, blink, whose
// value 0 does not match their index.
constexpr bool rowsInGestureOrder()
{
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        // With the two wink rows swapped, index 3 would hold winkRight, whose value is 4, and the
        // check would fail there. A row inserted twice shifts the ones after it and fails in the
        // same way.
        if (static_cast<std::size_t>(definitions[i].gesture) != i)
            return false;
    }
    return true;
}
// gestureDef relies on this when it indexes without searching. A new gesture therefore needs its
// row at the same place here as in the enum, or the build stops.
static_assert(rowsInGestureOrder(), "one definition per gesture, in gesture order");

}

// The reference points into the constant table, so it stays valid for the whole run and callers
// may keep it. A weight of 0 or an unsuitable mood does not matter here: those limit the
// spontaneous pick, not a lookup.
const GestureDef& gestureDef(EyeGesture gesture)
{
    // The cast goes to an unsigned type, so a negative value would turn into a very large index
    // and fail the bounds test below like one past the end.
    const auto index = static_cast<std::size_t>(gesture);
    // A value outside the set is our own mistake; it gets the plain blink.
    return index < definitions.size() ? definitions[index] : definitions[0];
}

// The order matters to callers: the weighted pick subtracts weights row by row, so the same random
// draw lands on another gesture if rows move. Rows of weight 0 are included, and the caller has to
// skip them.
std::span<const GestureDef> gestureDefs()
{
    return definitions;
}

}
