/*
 * Pins down the numbers behind the pet's sleep bubbles: how dream and snot bubbles are rolled,
 * age, fade and pop, where the dream cloud is placed, and which eye gesture follows when a bubble
 * is popped. Bubbles are rolled from a scripted list of draws, so their fields can be compared
 * with exact values. Time moves when a test calls step() or writes age. The cloud and the
 * reactions are plain functions of their arguments.
 */
#include "pet/mind/bubbles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

// Hands out the given draws in order, then 0.5 for ever, so a roll that asks for more than the
// list holds still gets a value. The lists depend on the order in which roll() asks: a new draw in
// the middle there shifts the meaning of the later entries here.
std::function<double()> drawsOf(std::vector<double> draws)
{
    return [draws = std::move(draws), i = std::size_t { 0 }]() mutable { return i < draws.size() ? draws[i++] : 0.5; };
}

TEST(DreamBubble, RollsAndFades)
{
    // The fourth draw, 0.3, comes out unchanged as the phase. The fifth is spread around zero: 1.0
    // gives a sway of 1 here and 0.5 gives 0 in PopsOnce, which fits 2r - 1.
    DreamBubble bubble = DreamBubble::roll(DreamKind::eating, drawsOf({ 0.99, 0.5, 0.25, 0.3, 1.0 }));
    EXPECT_EQ(bubble.glyphs, (std::vector<std::string> { "🍪", "🍪", "🍪" }));
    EXPECT_DOUBLE_EQ(bubble.appearAt, 2.0);
    EXPECT_DOUBLE_EQ(bubble.bobPeriod, 3.0);
    EXPECT_DOUBLE_EQ(bubble.phase, 0.3);
    EXPECT_DOUBLE_EQ(bubble.sway, 1.0);

    EXPECT_EQ(bubble.alpha(), 0.0);
    // With appearAt 2.0 and a 0.7 s fade-in, the halfway mark is 2.35: an age of 2.34 is just too
    // early for a tap, 2.36 just late enough.
    EXPECT_DOUBLE_EQ(bubble.step(2.34), 2.34);
    EXPECT_FALSE(bubble.tappable());
    bubble.age = 2.36;
    EXPECT_TRUE(bubble.tappable());
    bubble.age = 2.35;
    EXPECT_NEAR(bubble.alpha(), 0.5, 1e-9); // halfway through the 0.7 s fade-in
    bubble.age = 3.35;
    EXPECT_DOUBLE_EQ(bubble.alpha(), 1.0);
    // The first end() fixes the start of the fade-out at 3.35. The call at age 4.8 must return the
    // same value, or the faded bubble would come back into view.
    EXPECT_DOUBLE_EQ(bubble.end(), 3.35);
    bubble.step(0.45);
    EXPECT_FALSE(bubble.tappable());
    EXPECT_NEAR(bubble.alpha(), 0.5, 1e-9);
    EXPECT_NEAR(bubble.rise(), 0.5, 1e-9);
    bubble.step(1);
    EXPECT_DOUBLE_EQ(bubble.end(), 3.35);
    EXPECT_EQ(bubble.alpha(), 0.0);
    EXPECT_DOUBLE_EQ(bubble.rise(), 1.0);
}

TEST(DreamBubble, PopsOnce)
{
    DreamBubble bubble = DreamBubble::roll(DreamKind::snoring, drawsOf({ 0, 0, 0, 0, 0.5 }));
    EXPECT_EQ(bubble.glyphs, std::vector<std::string> { "💤" });
    EXPECT_DOUBLE_EQ(bubble.sway, 0.0);
    bubble.step(1.2);
    EXPECT_TRUE(bubble.tappable());
    EXPECT_EQ(bubble.popAmount(), 0.0);
    // A second pop() at age 1.425 still returns 1.2, so popping again does not restart the burst.
    // Alpha drops to 0 at once, while popAmount runs on for its own short time.
    EXPECT_DOUBLE_EQ(bubble.pop(), 1.2);
    bubble.step(0.225);
    EXPECT_DOUBLE_EQ(bubble.pop(), 1.2);
    EXPECT_NEAR(bubble.popAmount(), 0.5, 1e-9);
    EXPECT_EQ(bubble.alpha(), 0.0);
    EXPECT_FALSE(bubble.tappable());
    bubble.step(1);
    EXPECT_EQ(bubble.popAmount(), 0.0);
    // The bob is a sine over its period.
    bubble.age = 0;
    bubble.phase = 0.25;
    EXPECT_NEAR(bubble.bob(), 1.0, 1e-12);
}

TEST(SnotBubble, GrowsWobblesAndBursts)
{
    // The second draw picks big or small: 0.19 leads to a peak of 1.0 here, while 0.2 leads to 0.7
    // below with the same third draw, 1. The first draw sets growFor, from 5 at 0 to 12 at 1.
    SnotBubble big = SnotBubble::roll(drawsOf({ 0, 0.19, 1, 0, 1, 0.25, 0 }));
    EXPECT_DOUBLE_EQ(big.growFor, 5);
    EXPECT_DOUBLE_EQ(big.peak, 1.0);
    EXPECT_DOUBLE_EQ(big.period, 3.4);
    EXPECT_DOUBLE_EQ(big.wobble, 0.2);
    EXPECT_DOUBLE_EQ(big.burstAt, 9);
    // A peak of 1.0 with a wobble of 0.2 would swing up to 1.2, so the size has to be capped at 1.
    for (double t = 0; t < 9; t += 0.05) {
        big.age = t;
        EXPECT_LE(big.size(), 1.0);
        EXPECT_GE(big.size(), 0.0);
    }
    big.age = 5; // full size, short of the burst
    EXPECT_FALSE(big.due());
    // 5 + 4 lands exactly on burstAt, which already counts as due.
    big.step(4);
    EXPECT_TRUE(big.due());
    big.pop();
    EXPECT_FALSE(big.due());
    EXPECT_EQ(big.size(), 0.0);
    EXPECT_DOUBLE_EQ(big.popAmount(), 1.0);
    big.step(0.2);
    EXPECT_NEAR(big.popAmount(), 0.5, 1e-9);

    const SnotBubble small = SnotBubble::roll(drawsOf({ 1, 0.2, 1, 1, 0, 0, 1 }));
    EXPECT_DOUBLE_EQ(small.growFor, 12);
    EXPECT_DOUBLE_EQ(small.peak, 0.7);
    EXPECT_DOUBLE_EQ(small.burstAt, 38);
    SnotBubble half = small;
    half.age = 6; // half the growth: ease(0.5) of the peak, times the wobble at phase 0
    EXPECT_NEAR(half.size(), 0.35 * (1 + 0.1 * std::sin(2 * std::numbers::pi * 6 / 5.6)), 1e-12);
}

TEST(DreamCloud, SitsAboveTheHeadWithItsTailTowardsIt)
{
    const CloudPlacement above { .glyphs = 2, .feet = 400, .unit = 20, .width = 600, .headTop = 300, .headX = 300,
        .size = 100 };
    const DreamCloud cloud = bubbles::dreamCloud(above);
    EXPECT_TRUE(cloud.above);
    EXPECT_DOUBLE_EQ(cloud.bodyHeight, 34);
    EXPECT_DOUBLE_EQ(cloud.spacing, 24.4);
    // lift 18, top = 300 - 18 - 34 = 248, bottom 282, centre 265; w = (48.8 + 18) / 2 = 33.4
    EXPECT_DOUBLE_EQ(cloud.body.left(), 300 - 33.4);
    EXPECT_DOUBLE_EQ(cloud.body.right(), 300 + 33.4);
    EXPECT_DOUBLE_EQ(cloud.body.top(), 248 - 6.8);
    EXPECT_DOUBLE_EQ(cloud.body.bottom(), 282);
    EXPECT_DOUBLE_EQ(cloud.centre.y(), 265 + 1.7);
    ASSERT_EQ(cloud.puffs.size(), 10u);
    // The first puff is at the top of the ellipse, on the far side from the head: the larger size.
    EXPECT_DOUBLE_EQ(cloud.puffs[0].centre.x(), 300);
    EXPECT_DOUBLE_EQ(cloud.puffs[0].centre.y(), 265 - 0.38 * 34);
    EXPECT_DOUBLE_EQ(cloud.puffs[0].radius, 34 * 0.32);
    // Ten puffs go round the ellipse, so number 5 lies opposite number 0, on the side facing the
    // head.
    EXPECT_LT(cloud.puffs[5].radius, cloud.puffs[0].radius);
    EXPECT_GT(cloud.tail[0].centre.y(), 282);
    EXPECT_GT(cloud.tail[1].centre.y(), cloud.tail[0].centre.y());
    EXPECT_DOUBLE_EQ(cloud.tail[0].radius, 3.4);
    EXPECT_DOUBLE_EQ(cloud.tail[1].radius, 2.0);
}

TEST(DreamCloud, HangsBelowWithoutRoomAndStaysInside)
{
    // Above the head the body would start at 40 - 14.4 - 27.2 = -1.6, off the top, so the cloud
    // goes under the feet and its tail runs upwards.
    const CloudPlacement high { .glyphs = 3, .feet = 140, .unit = 16, .sway = 1, .width = 120, .headTop = 40,
        .headX = 110, .size = 100 };
    DreamCloud cloud;
    bubbles::dreamCloud(high, cloud);
    EXPECT_FALSE(cloud.above);
    // top = feet + lift
    EXPECT_DOUBLE_EQ(cloud.body.top(), 140 + 16 * 0.9 - 0.2 * cloud.bodyHeight);
    EXPECT_LT(cloud.tail[0].centre.y(), 140 + 16 * 0.9);
    EXPECT_LT(cloud.tail[1].centre.y(), cloud.tail[0].centre.y());
    // w = (58.56 + 14.4) / 2 = 36.48: the centre is pulled in to width - w - 8.
    EXPECT_DOUBLE_EQ(cloud.centre.x(), 120 - 36.48 - 8);
    ASSERT_EQ(cloud.puffs.size(), 12u);
    // Reused in place: the puff list is refilled, not appended to.
    bubbles::dreamCloud(high, cloud);
    EXPECT_EQ(cloud.puffs.size(), 12u);
    // 40 is a fifth of 200, but a fifth of 50 would be only 10: small pets get a larger unit for
    // their size.
    EXPECT_DOUBLE_EQ(bubbles::cloudUnit(50), 16);
    EXPECT_DOUBLE_EQ(bubbles::cloudUnit(200), 40);
}

TEST(Bubbles, WakeUpReactions)
{
    struct Snot {
        double bond;
        double r;
        EyeGesture gesture;
    };
    // A stronger bond widens the range of draws that end well: content gives way at 0.25 with bond
    // 0 but still holds at 0.84 with bond 1.
    for (const Snot c : { Snot { 0, 0, EyeGesture::bashful }, Snot { 0, 0.24, EyeGesture::content },
             Snot { 0, 0.25, EyeGesture::grumpy }, Snot { 0, 0.99, EyeGesture::bored },
             Snot { 1, 0.84, EyeGesture::content }, Snot { 1, 0.9, EyeGesture::sideEye },
             Snot { 5, 0.9, EyeGesture::sideEye } })
        EXPECT_EQ(bubbles::snotReaction(c.bond, c.r), c.gesture) << c.bond << " " << c.r;

    struct Pop {
        DreamKind kind;
        double bond;
        double r;
        EyeGesture gesture;
    };
    // Several rows sit right beside a cut-off: a happy dream at bond 0 turns from content to
    // grumpy at 0.4, and a cuddle dream needs a bond of 0.5 for loveStruck.
    const Pop pops[] = {
        { DreamKind::happy, 0, 0.39, EyeGesture::content },
        { DreamKind::happy, 0, 0.4, EyeGesture::grumpy },
        { DreamKind::flying, 1, 0.89, EyeGesture::content },
        { DreamKind::cuddle, 0.5, 0.9, EyeGesture::loveStruck },
        { DreamKind::cuddle, 0.49, 0, EyeGesture::bashful },
        { DreamKind::nightmare, 0, 0.49, EyeGesture::content },
        { DreamKind::nightmare, 1, 0.5, EyeGesture::pleading },
        { DreamKind::sad, 1, 0, EyeGesture::pleading },
        { DreamKind::melancholy, 1, 0, EyeGesture::pleading },
        { DreamKind::snoring, 1, 0, EyeGesture::sideEye },
        { DreamKind::deep, 1, 0, EyeGesture::sideEye },
        { DreamKind::sleepTalk, 1, 0, EyeGesture::bashful },
        { DreamKind::chasing, 1, 0, EyeGesture::confused },
        { DreamKind::eating, 1, 0.2, EyeGesture::curious },
        { DreamKind::eating, 1, 0.7, EyeGesture::scanSuspicious },
        { DreamKind::restless, 1, 0, EyeGesture::bored },
    };
    for (const Pop& c : pops)
        EXPECT_EQ(bubbles::dreamPopReaction(c.kind, c.bond, c.r), c.gesture) << enumName(c.kind);
}

}
}
