/*
 * Checks the keyed eye in two stages. The first tests evaluate a pose against the spec and compare
 * the contours, number by number, with shapes mixed here from the same base and key shapes. The
 * later ones set colours and pose on a Face, paint the left eye, the right or both, and read the
 * picture back by exact colour, channel difference or pixel count. They rely on flat, strongly
 * different colours, so that a pixel tells by itself which layer it shows.
 */
#include "pet/rig/keyed_eye.h"

#include "face_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using facetest::at;
using facetest::backdrop;
using facetest::Face;

constexpr Argb red = 0xFFFF0000;
constexpr Argb blue = 0xFF0000FF;
constexpr Argb white = 0xFFFFFFFF;

const KeyedEyeSpec& spec()
{
    return keyedEyeSpec();
}

// The side defaults to the right eye, so eyeCloseRight drives it and eyeCloseLeft on the same pose
// has to leave it alone.
KeyShape evaluated(const Pose& pose, bool left = false)
{
    KeyShape out;
    evaluateKeyedEye(spec(), pose, left, out);
    return out;
}

// Straight interpolation of each coordinate, worked out apart from the evaluator: t = 0 gives a, t
// = 1 gives b, and -0.78 toward 0.58 at t = 0.5 gives -0.1.
KeyShape mix(const KeyShape& a, const KeyShape& b, double t)
{
    KeyShape out;
    for (std::size_t c = 0; c < out.contours.size(); ++c) {
        for (std::size_t i = 0; i < out.contours[c].size(); ++i)
            out.contours[c][i] = a.contours[c][i] + (b.contours[c][i] - a.contours[c][i]) * t;
    }
    return out;
}

// ASSERT_NEAR returns from this helper alone, so a mismatch reports the first differing coordinate
// and the calling test goes on to its next case.
void expectNear(const KeyShape& actual, const KeyShape& expected, const char* what)
{
    for (std::size_t c = 0; c < actual.contours.size(); ++c) {
        for (std::size_t i = 0; i < actual.contours[c].size(); ++i)
            ASSERT_NEAR(actual.contours[c][i], expected.contours[c][i], 1e-12) << what << " " << c << " " << i;
    }
}

TEST(KeyedEyeSpecTest, BaseShapeAndLayers)
{
    const KeyShape& base = *spec().base;
    ASSERT_EQ(spec().layers.size(), 7u);
    EXPECT_EQ(spec().layers[0].name, "white");
    EXPECT_TRUE(spec().layers[0].isClip);
    EXPECT_DOUBLE_EQ(spec().layers[4].alpha, 0.7);
    EXPECT_DOUBLE_EQ(spec().layers[5].strokeWidth, 0.05);
    // A node takes six numbers, its point's x and y first, so the height of node n is at 6 * n +
    // 1. Heights grow downward: node 2 is the white's top, node 6 its bottom. The name hides the
    // colour constant within this test.
    const KeyContour& white = base.contours[0];
    EXPECT_DOUBLE_EQ(white[6 * 2 + 1], -0.78);
    EXPECT_DOUBLE_EQ(white[6 * 6 + 1], 0.58);
    EXPECT_EQ(base.contours[5], white);
    // The iris: radius 0.62 from the top, clockwise, handles 0.2652 r long.
    const KeyContour& iris = base.contours[1];
    // Index 1 is the height of node 0. Node 2 lies a quarter turn on, where x equals the radius,
    // so eight nodes 45 degrees apart make the circle; the handle factor 0.2652 fits that spacing.
    EXPECT_DOUBLE_EQ(iris[1], -0.62);
    EXPECT_NEAR(iris[2], 0.2652 * 0.62, 1e-12);
    EXPECT_NEAR(iris[6 * 2], 0.62, 1e-12);
    EXPECT_NEAR(base.contours[3][1], -0.3 - 0.17, 1e-12);
}

TEST(KeyedEyeSpecTest, BlinkWalksTheKeys)
{
    const KeyShape& base = *spec().base;
    const KeyShape& half = *spec().blinkKeys[0].shape;
    const KeyShape& shut = *spec().blinkKeys[1].shape;
    struct Case {
        double close;
        KeyShape expected;
    };
    // The keys sit at close 0.5 and 1, with the base at 0. Between two keys the mix is linear, so
    // 0.75 is half way from half to shut; values outside 0 to 1 hold the nearest end.
    for (const Case& c : { Case { 0, base }, { -0.3, base }, { 0.25, mix(base, half, 0.5) }, { 0.5, half },
             { 0.75, mix(half, shut, 0.5) }, { 1.2, shut } }) {
        Pose pose;
        pose.set(Channel::eyeCloseRight, c.close);
        expectNear(evaluated(pose), c.expected, "close");
    }
    // The closed white's upper nodes lie on its lower edge.
    const KeyContour& white = shut.contours[0];
    // 0.58 is also the bottom of the open white, so the top node has come all the way down. Nodes
    // 1 and 7 face each other across the eye and have to meet at one height.
    EXPECT_DOUBLE_EQ(white[6 * 2 + 1], 0.58);
    EXPECT_DOUBLE_EQ(white[6 * 1 + 1], white[6 * 7 + 1]);
    // Only the own side's close counts.
    Pose other;
    other.set(Channel::eyeCloseLeft, 1);
    expectNear(evaluated(other), base, "other side");
}

TEST(KeyedEyeSpecTest, MotifAddsToTheBlink)
{
    const KeyShape& base = *spec().base;
    const KeyShape& heart = *spec().motifKeys[0].shape;
    Pose pose;
    // Motif 1 at weight 0.5 goes half way from the base to the heart: the white's bottom node
    // moves from 0.58 toward 0.88 and stops at 0.73.
    pose.show(Channel::eyeMotif, 1, 0.5);
    expectNear(evaluated(pose), mix(base, heart, 0.5), "heart");
    EXPECT_NEAR(evaluated(pose).contours[0][6 * 6 + 1], (0.58 + 0.88) / 2, 1e-12);
    // Showing another motif has to replace the heart on this pose; any of it left over would pull
    // the shape off the base.
    pose.show(Channel::eyeMotif, 2, 0.5); // no key for the star
    expectNear(evaluated(pose), base, "star");
    pose.show(Channel::eyeMotif, 1, 1);
    pose.set(Channel::eyeCloseRight, 0.5);
    const KeyShape& half = *spec().blinkKeys[0].shape;
    // The blink adds its offset from the base on top of the motif: heart + (half - base). Mixing
    // heart and half instead would lose part of the heart as the eye closes.
    KeyShape both = heart;
    for (std::size_t c = 0; c < both.contours.size(); ++c) {
        for (std::size_t i = 0; i < both.contours[c].size(); ++i)
            both.contours[c][i] += half.contours[c][i] - base.contours[c][i];
    }
    expectNear(evaluated(pose), both, "heart blinking");
}

TEST(KeyedEyeSpecTest, ChannelsOfEitherSide)
{
    for (const bool left : { true, false }) {
        const ChannelSet set = KeyedEyePart(spec(), left).channels();
        // The first nine channels are common to both eyes; the last four have to follow the side
        // the part was built for.
        for (const Channel c : { Channel::eyeTilt, Channel::eyeSquash, Channel::eyeMotif, Channel::gazeX, Channel::gazeY,
                 Channel::gazeWeight, Channel::gazeCross, Channel::pupilScale, Channel::irisScale,
                 left ? Channel::eyeCloseLeft : Channel::eyeCloseRight,
                 left ? Channel::eyeCaretLeft : Channel::eyeCaretRight,
                 left ? Channel::eyeWidthLeft : Channel::eyeWidthRight,
                 left ? Channel::eyeHeightLeft : Channel::eyeHeightRight })
            EXPECT_TRUE(set.test(indexOf(c)));
        // These two keep the test honest: a set with every channel in it would pass the loop
        // above.
        EXPECT_FALSE(set.test(indexOf(left ? Channel::eyeCloseRight : Channel::eyeCloseLeft)));
        EXPECT_FALSE(set.test(indexOf(Channel::eyeHood)));
    }
}

// A white eye with a red iris and blue pupil, no rim; eyes at (80, 120) and (160, 120),
// radius 30.
void keyed(Face& face)
{
    face.spec.eyeKind = EyeKind::keyed;
    face.config.scleraColor = white;
    face.config.irisColor = red;
    face.config.pupilColor = blue;
    face.config.highlightColor = white;
    // With the face's own colour a rim cannot be told from the backdrop, so it adds nothing to the
    // pixel counts.
    face.config.rimColor = backdrop;
}

// The mean x of the pixels of a colour in a box.
double meanX(const QImage& image, Argb colour, QRect box)
{
    double sum = 0;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            // Only exact matches count, which leaves out the blended pixels along the edges.
            if (at(image, x, y) == colour) {
                sum += x;
                ++n;
            }
        }
    }
    // Without a match the mean is not a number, which fails EXPECT_NEAR; a 0 would look like a
    // real position.
    return n ? sum / n : std::nan("");
}

TEST(KeyedEyePartTest, LeftEyeMirrorsTheRightButGazeMovesBothAlike)
{
    Face face;
    keyed(face);
    QImage image = face.paint(KeyedEyePart(spec(), true), KeyedEyePart(spec(), false));
    EXPECT_EQ(face.depthAfter, 1);
    EXPECT_EQ(at(image, 80, 120), blue);
    // The picture is 240 wide, so mirroring takes x to 239 - x: columns 130 to 199, around the
    // right eye, are compared with 109 down to 40 around the left.
    const QImage mirrored = image.mirrored(true, false);
    int differ = 0;
    for (int y = 80; y < 160; ++y) {
        for (int x = 130; x < 200; ++x) {
            const Argb a = at(image, x, y);
            const Argb b = at(mirrored, x, y);
            // A pixel counts once when red or blue is more than 40 apart, which forgives small
            // differences along edges. Fewer than 60 of the 5600 pixels may differ.
            differ += std::abs(redOf(a) - redOf(b)) > 40 || std::abs(blueOf(a) - blueOf(b)) > 40 ? 1 : 0;
        }
    }
    EXPECT_LT(differ, 60);

    face.pose.set(Channel::gazeX, 1);
    face.pose.set(Channel::gazeWeight, 1);
    image = face.paint(KeyedEyePart(spec(), true), KeyedEyePart(spec(), false));
    // 0.42 eye units = 12.6 px to the right in both eyes.
    EXPECT_NEAR(meanX(image, blue, QRect(40, 90, 80, 60)), 80 + 12.6, 1.0);
    EXPECT_NEAR(meanX(image, blue, QRect(120, 90, 80, 60)), 160 + 12.6, 1.0);

    // Crossed: only the left eye's pose gaze turns round.
    face.pose.set(Channel::gazeCross, 1);
    // gazeX and gazeWeight are still set from above, so the left pupil goes from 92.6 to 67.4
    // while the right one stays at 172.6.
    image = face.paint(KeyedEyePart(spec(), true), KeyedEyePart(spec(), false));
    EXPECT_NEAR(meanX(image, blue, QRect(40, 90, 80, 60)), 80 - 12.6, 1.0);
    EXPECT_NEAR(meanX(image, blue, QRect(120, 90, 80, 60)), 160 + 12.6, 1.0);
}

TEST(KeyedEyePartTest, HalfClosedLidHidesTheIrisAboveIt)
{
    Face face;
    keyed(face);
    face.pose.set(Channel::eyeCloseLeft, 0.5);
    const QImage image = face.paint(KeyedEyePart(spec(), true));
    // The half key's top is at -0.2: nothing of the iris above y = 120 - 6.
    for (int y = 80; y < 112; ++y) {
        // Plain iris red scores 255 here, white 0 and pupil blue -255. The rows end at 111, a
        // little above the lid's edge at 114, to keep clear of blended pixels.
        for (int x = 40; x < 120; ++x)
            ASSERT_LT(redOf(at(image, x, y)) - blueOf(at(image, x, y)), 200) << x << " " << y;
    }
    // About 15.5 px from the centre: inside the iris radius of 18.6, outside the pupil and below
    // the lid, so the open part still shows iris.
    EXPECT_EQ(at(image, 80 - 15, 124), red);
}

TEST(KeyedEyePartTest, ASquintShutsTheEyeIntoACaret)
{
    Face face;
    keyed(face);
    const QRect eye(40, 80, 80, 80);
    const auto count = [&](const QImage& image, auto&& counts) {
        int n = 0;
        for (int y = eye.top(); y <= eye.bottom(); ++y) {
            for (int x = eye.left(); x <= eye.right(); ++x)
                n += counts(at(image, x, y)) ? 1 : 0;
        }
        return n;
    };
    const auto open = [](Argb p) { return p == white || p == red || p == blue; };
    const auto inked = [](Argb p) { return p != backdrop; };
    const int wide = count(face.paint(KeyedEyePart(spec(), true)), open);
    face.pose.set(Channel::eyeCaretLeft, 0.5);
    const int half = count(face.paint(KeyedEyePart(spec(), true)), open);
    EXPECT_GT(half, 0);
    // The product is taken before the whole-number division, so the bound is two thirds of wide
    // rounded down.
    EXPECT_LT(half, wide * 2 / 3);
    face.pose.set(Channel::eyeCaretLeft, 1);
    const QImage shut = face.paint(KeyedEyePart(spec(), true));
    EXPECT_EQ(face.depthAfter, 1);
    EXPECT_EQ(count(shut, open), 0);
    // Without this check an empty picture would pass. The rim has the backdrop's colour here, so
    // the caret is counted only if it is drawn in some other ink.
    EXPECT_GT(count(shut, inked), 40);
}

TEST(KeyedEyePartTest, IrisSettingScalesTheIrisAboutItsCentre)
{
    Face face;
    keyed(face);
    face.config.pupilScale = 0.05;
    face.config.highlightColor = face.config.scleraColor;
    const auto irisHalfWidth = [&face](double setting) {
        face.config.irisScale = setting;
        const QImage image = face.paint(KeyedEyePart(spec(), false));
        int n = 0;
        for (int x = 120; x < 200; ++x)
        {
            // Iris or pupil: strongly red or blue, not the white or the face.
            const Argb p = at(image, x, 120);
            // The row runs through the eye's centre, so the count is the full width of the iris
            // and half of it the radius. White fails on its green; the pupil's blue is counted so
            // that it leaves no gap.
            n += greenOf(p) < 128 && std::max(redOf(p), blueOf(p)) > 128 ? 1 : 0;
        }
        return n / 2.0;
    };
    EXPECT_NEAR(irisHalfWidth(0.5), 0.62 * 30, 1.5);
    EXPECT_NEAR(irisHalfWidth(0.25), 0.31 * 30, 1.5);
}

TEST(KeyedEyePartTest, ATranslucentLayerColourKeepsItsOwnAlphaTimesTheLayers)
{
    Face face;
    keyed(face);
    // Half-opaque white: the glint layer (alpha 0.7) lays it at 0.35 over the red iris.
    face.config.highlightColor = 0x80FFFFFF;
    const QImage image = face.paint(KeyedEyePart(spec(), false));
    // The glint's centre, (0.3, 0.28) eye units from the right eye's centre.
    const Argb glint = at(image, 169, 128);
    EXPECT_EQ(redOf(glint), 255);
    // The two alphas multiply: 0.7 * 128 = 89.6 over an iris without green. The layer's alpha
    // alone would give about 178, the colour's alone 128. Red is full in both colours and stays at
    // 255.
    EXPECT_NEAR(greenOf(glint), 0.7 * 128, 3);
    EXPECT_NEAR(blueOf(glint), 0.7 * 128, 3);
}

}
}
