/*
 * Checks what applyExpression writes into a pose for a gesture, a moment t from 0 to 1 and a
 * variation, first at hand-worked moments and then swept over the whole gesture enum. All but one
 * of the pose tests go through play(), which clears the pose, sets both lids and applies one
 * gesture, so a result depends on its arguments alone and a pose can be played on again. The last
 * tests take up the channels a gesture requires: that it really moves them, and that
 * capability::playableWith judges a style's channels by them.
 */
#include "pet/gestures/generated/expressions.h"

#include "pet/core/emote.h"
#include "pet/core/eye_swap.h"
#include "pet/core/face_prop.h"
#include "pet/core/mouth_shape.h"
#include "pet/core/pose.h"
#include "pet/gestures/gesture_def.h"
#include "pet/style/iris_outline.h"
#include "toolkit/curves.h"
#include "toolkit/numbers.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace pemmo {
namespace {

using enum Channel;
using G = EyeGesture;

constexpr double pi = std::numbers::pi;
// The three fields are strength, pace and side in that order. The tests below show strength
// scaling how far a value leaves rest, and the sign of side choosing the favoured eye, ear or gaze
// direction.
constexpr ExpressionVariation plain {};
constexpr ExpressionVariation leftSide { 1, 1, 1 };
constexpr ExpressionVariation rightSide { 1, 1, -1 };

// Indexes the name table by the enum's number with no bounds check, so the gesture must be a real
// enumerator. It serves the failure messages, where a bare number would say little.
std::string nameOf(EyeGesture gesture)
{
    return std::string(EnumNaming<EyeGesture>::names[static_cast<std::size_t>(gesture)]);
}

// A neutral pose with both lids at `lid` (0 awake, 1 asleep).
void rest(Pose& pose, double lid)
{
    // Clearing comes first, as it would wipe the lids set below. It also drops motifs and worn
    // props that an earlier play left in the same pose.
    pose.clear();
    pose.set(eyeCloseLeft, lid);
    pose.set(eyeCloseRight, lid);
}

// The gesture at t on a neutral pose.
void play(Pose& pose, EyeGesture gesture, double t, ExpressionVariation variation = plain, double lid = 0)
{
    // The lids go in before the gesture because some gestures build on them: a blink over a lid of
    // 1 must leave it at 1, and a peek opens one lid from 1 down to 0.08.
    rest(pose, lid);
    applyExpression(gesture, pose, variation, t);
}

// Each row plays one gesture on a fresh pose and reads one channel. Expected values are written as
// formulas where a curve is involved, so a row shows which curve, phase and size it pins down.
TEST(Expressions, ValuesAtKeyMoments)
{
    struct Case {
        const char* name;
        EyeGesture gesture;
        double t;
        ExpressionVariation variation;
        // The lid both eyes rest at before the gesture, which tells a gesture that overrides the
        // lids from one that adds to them.
        double lid;
        Channel channel;
        double expected;
    };
    // The tremor takes the gesture's length in seconds besides t, so the expected value follows
    // the definition if that duration is retuned.
    const double sadTremor = curves::tremor(0.5, gestureDef(G::sadDroop).durationS);
    // The roll starts at 3.393 radians and sweeps a further 2.513. At t = 0.5 it is 0.38 into a
    // stretch 0.5 long, so the eased share of the sweep is smoothstep(0.76).
    const double rollAngle = 3.393 + 2.513 * smoothstep(0.38 / 0.5);
    // Strength scales the departure from rest, not the value itself: a laugh at 1.1 gives a face
    // scale of 1 - 0.081 * 1.1 = 0.9109. The second of the double blinks starts at 0.55 and is
    // 0.45 long, so its closed moment, 0.32 of the way in, falls at 0.55 + 0.144 = 0.694. In a
    // single blink the right lid runs 0.08 behind, hence the curve at 0.24 when t is 0.32.
    const Case cases[] = {
        // laugh, held in its middle: eight bounces put the body back on the ground at .5
        { "laugh lids", G::laugh, 0.5, plain, 0, eyeCloseLeft, 0.62 },
        { "laugh squash", G::laugh, 0.5, plain, 0, eyeSquash, 0.72 },
        { "laugh hop", G::laugh, 0.5, plain, 0, bodyOffsetY, 0 },
        { "laugh hop mid-bounce", G::laugh, 1.0 / 16, plain, 0, bodyOffsetY,
            -0.07 * curves::pop(1.0 / 16, 0.24) },
        { "laugh face scale", G::laugh, 0.5, plain, 0, faceScale, 1 - 0.081 },
        { "laugh face scale, strong play", G::laugh, 0.5, { 1.1, 1, 1 }, 0, faceScale, 1 - 0.081 * 1.1 },
        { "laugh tilt", G::laugh, 0.5, plain, 0, headTilt, 3 * pi / 180 },
        { "laugh right ear trails", G::laugh, 0.5, plain, 0, earRight, 0.22 * std::sin(0.5) },
        { "laugh left arm", G::laugh, 0.5, plain, 0, armLeft, 1.85 },
        { "laugh blush", G::laugh, 0.5, plain, 0, blush, 0.7 },
        // blink: the right lid trails the left
        { "blink left closed", G::blink, 0.32, plain, 0, eyeCloseLeft, 1 },
        { "blink right trails", G::blink, 0.32, plain, 0, eyeCloseRight, curves::blink(0.24) },
        { "blink widens", G::blink, 0.32, plain, 0, eyeWidthLeft, 1 + 0.05 * std::sin(0.32 * pi) },
        { "blink keeps a shut lid shut", G::blink, 0.9, plain, 1, eyeCloseLeft, 1 },
        { "double blink first", G::doubleBlink, 0.128, plain, 0, eyeCloseRight, 1 },
        { "double blink gap", G::doubleBlink, 0.47, plain, 0, eyeCloseRight, 0 },
        { "double blink second", G::doubleBlink, 0.55 + 0.45 * 0.32, plain, 0, eyeCloseLeft, 1 },
        // peek opens one eye of a sleeping pet
        { "peek side +1 opens left", G::peek, 0.6, leftSide, 1, eyeCloseLeft, 1 - 0.92 },
        { "peek side +1 keeps right", G::peek, 0.6, leftSide, 1, eyeCloseRight, 1 },
        { "peek side -1 opens right", G::peek, 0.6, rightSide, 1, eyeCloseRight, 1 - 0.92 },
        { "peek gaze", G::peek, 0.6, rightSide, 1, gazeX, -0.1 },
        // zany: the favoured eye is the big one
        { "zany +1 big left", G::zany, 0.5, leftSide, 0, eyeHeightLeft, 1.34 },
        { "zany -1 big right", G::zany, 0.5, rightSide, 0, eyeHeightRight, 1.34 },
        { "zany -1 small left", G::zany, 0.5, rightSide, 0, eyeHeightLeft, 1 - 0.56 },
        { "zany -1 narrow left", G::zany, 0.5, rightSide, 0, eyeWidthLeft, 1 - 0.06 },
        // lids pushed wide open, even sleepy ones
        { "mind blown opens a sleepy lid", G::mindBlown, 0.3, plain, 0.4, eyeCloseLeft, -0.1 },
        { "scream opens wide", G::scream, 0.5, plain, 0.4, eyeCloseRight, -0.22 },
        { "hide shuts the eyes", G::hide, 0.5, plain, 0.3, eyeCloseLeft, 1 },
        { "hide covers the face", G::hide, 0.5, plain, 0, armRight, 2.45 },
        // sides
        { "cheeky +1 left caret", G::cheeky, 0.5, leftSide, 0, eyeCaretLeft, 1 },
        { "cheeky +1 right caret", G::cheeky, 0.5, leftSide, 0, eyeCaretRight, 0 },
        { "cheeky -1 right lid", G::cheeky, 0.5, rightSide, 0, eyeCloseRight, 1 },
        { "cheeky -1 tilt", G::cheeky, 0.5, rightSide, 0, headTilt, 0.1 },
        { "ear twitch +1", G::earTwitch, 0.1, leftSide, 0, earLeft,
            -0.75 * std::sin(0.48 * pi) * std::pow(0.9, 1.6) },
        { "ear twitch -1", G::earTwitch, 0.1, rightSide, 0, earLeft, 0 },
        { "thinking looks right", G::thinking, 0.5, leftSide, 0, gazeX, 0.7 },
        { "thinking looks left", G::thinking, 0.5, rightSide, 0, gazeX, -0.7 },
        { "side eye looks left", G::sideEye, 0.5, rightSide, 0, gazeX, -0.95 },
        { "smug looks left", G::smug, 0.5, rightSide, 0, gazeX, -0.5 },
        { "shrug looks left", G::shrug, 0.5, rightSide, 0, gazeX, -0.35 },
        { "curious -1 tall right", G::curious, 0.5, rightSide, 0, eyeHeightRight, 1.18 },
        // envelopes with pieces
        { "sad droop sways", G::sadDroop, 0.5, plain, 0, bodyOffsetY, 0.035 * sadTremor },
        { "roll eyes round", G::rollEyes, 0.5, plain, 0, gazeY, 0.95 * std::sin(rollAngle) },
        { "beat bob top of the jump", G::beatBob, 0.28, plain, 0, bodyOffsetY, -0.3 },
        { "beat bob lands", G::beatBob, 1, plain, 0, bodyOffsetY, 0 },
        { "sneeze wind-up lowers the gaze", G::sneeze, 0.3, plain, 0, gazeWeight, 0.5 },
        { "sneeze wind-up sniffs", G::sneeze, 0.3, plain, 0, whiskerLift, -0.2 },
        { "sneeze squeezes", G::sneeze, 0.8, plain, 0, eyeCloseLeft, 0.5 },
        { "sneeze lets the gaze go", G::sneeze, 0.8, plain, 0, gazeWeight, 0 },
        { "sneeze whiskers", G::sneeze, 0.8, plain, 0, whiskerLift, 0.45 },
        { "wave arm", G::wave, 0.5, plain, 0, armRight, 2.3 + 0.28 * std::sin(2.5 * pi) },
        { "wish amount", G::wish, 0.5, plain, 0, wish, 1 },
        { "cross-eyed flag", G::crossEyed, 0.5, plain, 0, gazeCross, 1 },
        { "sparkle pupils", G::sparkleExcited, 0.5, plain, 0, pupilScale, 0.4 },
        // sleep gestures shut the eyes and let them open again
        { "snore shuts", G::snore, 0.5, plain, 0, eyeCloseLeft, 1 },
        { "snore opens at the end", G::snore, 1, plain, 0, eyeCloseRight, 0 },
        { "nuzzle shuts", G::nuzzle, 0.5, plain, 0, eyeCloseRight, 1 },
        { "sleep twitch leaves the lids", G::sleepTwitch, 0.5, plain, 0, eyeCloseLeft, 0 },
        { "sleep twitch -1 leaves the left leg", G::sleepTwitch, 0.1, rightSide, 0, legLeft, 0 },
        { "sleep twitch +1 left ear", G::sleepTwitch, 0.1, leftSide, 0, earLeft,
            -0.6 * std::sin(0.44 * pi) * std::pow(0.9, 1.6) },
        { "half wake +1", G::halfWake, 0.5, leftSide, 0, eyeCloseLeft,
            1 - 0.55 * curves::hold(0.34 / 0.58, 0.25, 0.72) },
        { "half wake -1", G::halfWake, 0.5, rightSide, 0, eyeCloseLeft,
            1 - 0.15 * curves::hold(0.34 / 0.58, 0.25, 0.72) },
        { "deep breath", G::deepBreath, 0.5, plain, 0, bodyOffsetY, -0.028 },
        { "chew", G::chew, 0.5, { 1, 2, 1 }, 0, featureOffsetY, 0.02 * (1 - std::cos(7 * pi)) / 2 },
    };
    for (const Case& c : cases) {
        Pose pose;
        play(pose, c.gesture, c.t, c.variation, c.lid);
        // The tolerance only absorbs rounding between two ways of computing the same formula; a
        // changed constant in a gesture still fails.
        EXPECT_NEAR(pose[c.channel], c.expected, 1e-9) << c.name;
    }
}

// A motif channel carries two things, the id of the shape shown and the amount it shows by, and
// both are checked. An id alone would pass for a shape that is faded out.
TEST(Expressions, MotifsAndProps)
{
    struct Case {
        const char* name;
        EyeGesture gesture;
        double t;
        Channel channel;
        std::int32_t motif;
        double amount;
    };
    // Poses hold motifs and props as plain 32-bit ids, so enumerators of different types go
    // through this one cast before they are compared.
    const auto id = [](auto value) { return static_cast<std::int32_t>(value); };
    // The lip smack rows at 0.37 and 0.39 both have amount 0 but name different mouths, oh and
    // then smile. The shape is thus swapped while nothing of it shows, which avoids a visible
    // jump.
    const Case cases[] = {
        { "laugh grin", G::laugh, 0.5, mouthShape, id(MouthShape::toothyGrin), 1 },
        { "laugh sparkles grow", G::laugh, 0.5, emote, id(Emote::sparkles), 0.5 },
        { "lip smack second smack", G::lipSmack, 0.30, mouthShape, id(MouthShape::oh), 0.45 },
        { "lip smack between", G::lipSmack, 0.37, mouthShape, id(MouthShape::oh), 0 },
        { "lip smack smiles", G::lipSmack, 0.39, mouthShape, id(MouthShape::smile), 0 },
        { "yawn tear", G::yawn, 0.85, emote, id(Emote::tear), 0.5 },
        { "yawn zzz before the tear", G::yawn, 0.6, emote, id(Emote::zzz), 0.6 },
        { "love-struck heart iris", G::loveStruck, 0.5, irisMotif, id(IrisShape::heart), 1 },
        { "sparkle star iris", G::sparkleExcited, 0.5, irisMotif, id(IrisShape::star), 1 },
        { "smitten heart eyes", G::smitten, 0.5, eyeMotif, id(EyeSwap::heart), 1 },
        { "starry star eyes", G::starryEyed, 0.5, eyeMotif, id(EyeSwap::star), 1 },
        { "mind blown sparkles", G::mindBlown, 0.67, emote, id(Emote::sparkles), 0.5 },
        { "nuzzle hearts late", G::nuzzle, 0.775, emote, id(Emote::hearts), 0.5 },
        { "sniffle tear late", G::sniffle, 0.775, emote, id(Emote::tear), 0.5 },
        { "snore zzz", G::snore, 0.5, emote, id(Emote::zzz), 0.5 },
    };
    for (const Case& c : cases) {
        Pose pose;
        play(pose, c.gesture, c.t);
        EXPECT_EQ(pose.motif(c.channel), c.motif) << c.name;
        EXPECT_NEAR(pose[c.channel], c.amount, 1e-9) << c.name;
    }

    Pose pose;
    play(pose, G::party, 0.5);
    // This must be an ASSERT, since the lines below read entries 0 and 1 and have no meaning with
    // fewer props. The order of the props is part of the expectation.
    ASSERT_EQ(pose.wardrobe().count(), 2);
    EXPECT_EQ(pose.wardrobe().props()[0], id(FaceProp::partyHat));
    EXPECT_EQ(pose.wardrobe().props()[1], id(FaceProp::blower));
    EXPECT_NEAR(pose.wardrobe().amounts()[1], 1, 1e-12);
    // Playing on the pose that still wears the party props also checks that clearing empties the
    // wardrobe; otherwise the count below would not be 1.
    play(pose, G::regal, 0.5);
    ASSERT_EQ(pose.wardrobe().count(), 1);
    EXPECT_EQ(pose.wardrobe().props()[0], id(FaceProp::crown));
}

// Calls applyExpression directly because play() would clear the values set up here. Each preset
// differs from rest, so a gesture that reset channels it doesn't own would show.
TEST(Expressions, UntouchedChannelsKeepTheirValues)
{
    Pose pose;
    pose.clear();
    pose.set(tail, 0.4);
    pose.set(eyeCloseLeft, 0.7);
    pose.show(mouthShape, static_cast<std::int32_t>(MouthShape::frown), 0.3);
    applyExpression(G::dartLeft, pose, plain, 0.5);
    // Exact equality is right here: an untouched channel must hold the very same number, not one
    // that went through arithmetic.
    EXPECT_EQ(pose[tail], 0.4);
    EXPECT_EQ(pose[eyeCloseLeft], 0.7);
    EXPECT_EQ(pose.motif(mouthShape), static_cast<std::int32_t>(MouthShape::frown));
    EXPECT_EQ(pose[gazeX], -0.9);
}

// Pins down how bad input is tamed: NaN and negative moments act as 0, moments past the end as 1,
// and a broken variation as the plain one. A NaN leaking into a channel would fail as well, since
// NaN doesn't compare equal even to itself.
TEST(Expressions, OutsideMomentsAndOddVariations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < eyeGestureCount; ++i) {
        // The cast relies on the gestures being numbered from 0 to eyeGestureCount - 1 without
        // gaps; the other sweeps lean on the same rule.
        const auto gesture = static_cast<EyeGesture>(i);
        Pose expected;
        Pose got;
        play(expected, gesture, 0);
        play(got, gesture, nan);
        EXPECT_EQ(got.values(), expected.values()) << nameOf(gesture) << " at NaN";
        play(got, gesture, -3);
        EXPECT_EQ(got.values(), expected.values()) << nameOf(gesture) << " before the start";
        play(expected, gesture, 1);
        play(got, gesture, 7);
        EXPECT_EQ(got.values(), expected.values()) << nameOf(gesture) << " past the end";
        play(expected, gesture, 0.4, plain);
        play(got, gesture, 0.4, { nan, inf, nan });
        EXPECT_EQ(got.values(), expected.values()) << nameOf(gesture) << " with a broken variation";
        // Only the sign of side counts. A side of 0.3 must give the full +1 play, not one scaled
        // down to 0.3.
        play(got, gesture, 0.4, { 1, 1, 0.3 });
        EXPECT_EQ(got.values(), expected.values()) << nameOf(gesture) << " any positive side is +1";
    }
}

// Loose bounds a drawable value keeps, by channel kind; lids get their own.
bool inRange(Channel channel, double value)
{
    // Lids are scale-free levels with tighter limits, so they are settled before the switch on
    // kind. Values below 0 are lids pushed wide open, such as the scream's -0.22.
    if (channel == eyeCloseLeft || channel == eyeCloseRight)
        return value >= -0.3 && value <= 1.2;
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // kind is added. Until it gets limits, such a kind falls through to false and fails the sweep.
    switch (kindOf(channel)) {
    case ChannelKind::level: return value >= -1.2 && value <= 3.2;
    case ChannelKind::offset: return value >= -1.5 && value <= 1.5;
    case ChannelKind::scale: return value >= 0.1 && value <= 2;
    case ChannelKind::motif: return value >= -0.2 && value <= 1.6;
    case ChannelKind::toggle: return value == 0 || value == 1;
    // Worn props live in the pose's wardrobe, so the number in this channel has to stay 0.
    case ChannelKind::wardrobe: return value == 0;
    }
    return false;
}

// The number of motif ids a motif channel knows.
int motifCount(Channel channel)
{
    switch (channel) {
    case eyeMotif: return eyeSwapCount;
    case irisMotif: return irisShapeCount;
    case mouthShape: return mouthShapeCount;
    case emote: return emoteCount;
    default: return 0;
    }
}

TEST(Expressions, EveryGestureStaysFiniteAndInRange)
{
    // The first two sets pair the smallest and the largest strength and pace that the engine's
    // variation test allows, one on each side, so the sweep covers the corners of what the engine
    // can ask for.
    const ExpressionVariation variations[] = { { 0.86, 0.92, 1 }, { 1.16, 1.10, -1 }, plain };
    for (int i = 0; i < eyeGestureCount; ++i) {
        const auto gesture = static_cast<EyeGesture>(i);
        for (const ExpressionVariation& variation : variations) {
            for (const double lid : { 0.0, 1.0 }) {
                // 201 moments take in both ends, 0 and 1. With 84 gestures, three variations and
                // two lids that comes to 101,304 poses, and the first bad value ends the test
                // instead of flooding the log.
                for (int step = 0; step <= 200; ++step) {
                    const double t = step / 200.0;
                    Pose pose;
                    play(pose, gesture, t, variation, lid);
                    for (const Channel channel : allChannels) {
                        const double value = pose[channel];
                        ASSERT_TRUE(std::isfinite(value) && inRange(channel, value))
                            << nameOf(gesture) << " t=" << t << " channel " << indexOf(channel) << " = " << value;
                        const std::int32_t motif = pose.motif(channel);
                        // A channel that shows no motif holds the noMotif marker, which is not an
                        // id and must be skipped before the bound check.
                        if (motif != Pose::noMotif) {
                            ASSERT_LT(motif, motifCount(channel)) << nameOf(gesture) << " channel " << indexOf(channel);
                        }
                    }
                    const Wardrobe& worn = pose.wardrobe();
                    for (int w = 0; w < worn.count(); ++w) {
                        const auto at = static_cast<std::size_t>(w);
                        // Prop ids start at 1 here: 0 must not appear among the props worn.
                        ASSERT_GT(worn.props()[at], 0) << nameOf(gesture);
                        ASSERT_LT(worn.props()[at], facePropCount) << nameOf(gesture);
                        ASSERT_TRUE(worn.amounts()[at] >= 0 && worn.amounts()[at] <= 1.2) << nameOf(gesture);
                    }
                }
            }
        }
    }
}

TEST(Expressions, SleepGesturesShutTheEyesOnlyWhileTheyPlay)
{
    // Sleep gestures fill the tail of the enum, so starting at firstSleepGesture covers them all,
    // including ones added at the end.
    for (int i = firstSleepGesture; i < eyeGestureCount; ++i) {
        const auto gesture = static_cast<EyeGesture>(i);
        Pose pose;
        play(pose, gesture, 0.5);
        if (gesture == G::sleepTwitch) {
            EXPECT_EQ(pose[eyeCloseLeft], 0) << nameOf(gesture);
            continue;
        }
        // half-wake opens one eye a little, the rest keep both shut
        EXPECT_GT(pose[eyeCloseLeft], 0.4) << nameOf(gesture);
        // The bound leaves room for half-wake, the loosest case. On the plain side its left lid
        // can fall to 1 - 0.55 = 0.45, while its right one stays at 1 - 0.15 = 0.85 or above.
        EXPECT_GT(pose[eyeCloseRight], 0.4) << nameOf(gesture);
        // The rest lid is 0, so at the end the gesture must hand back exactly 0; any remainder
        // would make the lid snap when the gesture is taken off.
        play(pose, gesture, 1);
        EXPECT_EQ(pose[eyeCloseLeft], 0) << nameOf(gesture);
        EXPECT_EQ(pose[eyeCloseRight], 0) << nameOf(gesture);
    }
}

// The required set is what the gesture can't do without, not all it touches. A blink also widens
// the eyes, yet only the two lids are required.
TEST(Expressions, RequiredChannels)
{
    const auto setOf = test::channelSetOf;
    struct Case {
        EyeGesture gesture;
        ChannelSet expected;
    };
    const Case cases[] = {
        { G::wave, setOf({ armRight }) },
        { G::blink, setOf({ eyeCloseLeft, eyeCloseRight }) },
        { G::winkRight, setOf({ eyeCloseRight }) },
        { G::crossEyed, setOf({ gazeX, gazeWeight, gazeCross }) },
        { G::dizzySpiral, setOf({ gazeX, gazeY, headTilt }) },
        { G::shrug, setOf({ armLeft, armRight, shoulder }) },
        { G::regal, setOf({ props }) },
        { G::wish, setOf({ wish }) },
        { G::nuzzle, setOf({ headTilt }) },
        { G::lipSmack, setOf({ mouthShape }) },
        { G::scream, setOf({ pupilScale, mouthShape }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(expressionRequires(c.gesture), c.expected) << nameOf(c.gesture);
}

// A required channel is one the gesture moves: at some moment, on some side, it leaves
// its rest value or shows a motif there.
TEST(Expressions, EveryRequiredChannelIsMoved)
{
    for (int i = 0; i < eyeGestureCount; ++i) {
        const auto gesture = static_cast<EyeGesture>(i);
        const ChannelSet required = expressionRequires(gesture);
        // Gathers moves over both sides, both lids and all moments, since a one-sided gesture may
        // move a given channel on one side only.
        ChannelSet moved;
        for (const ExpressionVariation& variation : { leftSide, rightSide }) {
            // an open and a half-shut rest lid, so that lids pushed either way show it
            for (const double lid : { 0.0, 0.6 }) {
                // The ends t = 0 and t = 1 are left out, as gestures tend to be at rest there and
                // would add nothing.
                for (int step = 1; step < 80; ++step) {
                    Pose before;
                    rest(before, lid);
                    Pose pose;
                    play(pose, gesture, step / 80.0, variation, lid);
                    for (const Channel channel : allChannels) {
                        // Compared with a pose resting at the same lid, so the lid setting itself
                        // doesn't count as a move. An exact comparison is enough because untouched
                        // channels are bit for bit equal.
                        if (pose[channel] != before[channel] || pose.motif(channel) != before.motif(channel))
                            moved.set(indexOf(channel));
                    }
                    // Props leave their channel's number at 0, so the comparison above can't see
                    // them; anything worn counts as a move.
                    if (pose.wardrobe().count() > 0)
                        moved.set(indexOf(props));
                }
            }
        }
        // Keeps the required channels that were not moved, which must be none. Moving more than is
        // required is fine: regal requires only props and may move other channels too.
        EXPECT_EQ((required & ~moved).none(), true) << nameOf(gesture);
    }
}

TEST(Expressions, PlayableWithAStyleChannels)
{
    // An exact fit is enough: a style with nothing but the right arm can play the wave.
    EXPECT_TRUE(capability::playableWith(G::wave, test::channelSetOf({ armRight })));
    EXPECT_FALSE(capability::playableWith(G::wave, ChannelSet {}));

    const ChannelSet everything = test::channelsWithout({});
    const ChannelSet eyesOnly = test::channelSetOf({ eyeCloseLeft, eyeCloseRight });
    int withoutNeeds = 0;
    for (int i = 0; i < eyeGestureCount; ++i) {
        const auto gesture = static_cast<EyeGesture>(i);
        EXPECT_TRUE(capability::playableWith(gesture, everything)) << nameOf(gesture);
        // A gesture that requires nothing must be playable by a style with no channels at all.
        if (expressionRequires(gesture).none()) {
            ++withoutNeeds;
            EXPECT_TRUE(capability::playableWith(gesture, ChannelSet {})) << nameOf(gesture);
        }
    }
    EXPECT_TRUE(capability::playableWith(G::blink, eyesOnly));
    EXPECT_FALSE(capability::playableWith(G::winkLeft, ChannelSet {}));
    // Having both lids isn't enough for a squint, so it must require something beyond them, unlike
    // the blink above.
    EXPECT_FALSE(capability::playableWith(G::squint, eyesOnly));
}

}
}
