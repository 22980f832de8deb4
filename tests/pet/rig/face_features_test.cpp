/*
 * Paints one face feature at a time on a 240 px picture and checks the pixels that come back. A
 * test fills in a Face's config, spec and pose, hands a part to its paint, then reads single
 * pixels or counts those unlike the backdrop. Expected places assume a head centred on (120, 120),
 * a radius r of 30 and eyes 40 px to either side. The styled brow is a free function, so its test
 * builds its own canvas, and picture() supplies the anchors that cheeks and whiskers are placed
 * by.
 */
#include "pet/rig/face_features.h"

#include "face_test_context.h"
#include "pet/rig/mouth_painter.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using facetest::at;
using facetest::backdrop;
using facetest::countUnlike;
using facetest::Face;

constexpr Argb whiteInk = 0xFFFFFFFF;

// Free brows lie 1.02 r above the head centre at full amount: y = 120 - 30.6.
TEST(BrowsPartTest, DrawsOnlyAboveTheThresholdAndOnlyWithoutStyledBrows)
{
    struct Case {
        double amount;
        BrowStyle style;
        bool drawn;
    };
    // The threshold is strict: an amount of exactly 0.001 still draws nothing. The last case has
    // full amount and yet stays empty, because an arched style brings its own brows.
    for (const Case c : { Case { 0.0005, BrowStyle::none, false }, { 0.001, BrowStyle::none, false },
             { 1.0, BrowStyle::none, true }, { 0.3, BrowStyle::none, true }, { 1.0, BrowStyle::arched, false } }) {
        Face face;
        face.config.rimColor = whiteInk;
        face.spec.browStyle = c.style;
        face.pose.set(Channel::browAmount, c.amount);
        const QImage image = face.paint(BrowsPart());
        EXPECT_EQ(countUnlike(image, backdrop) > 0, c.drawn) << c.amount;
    }
}

// Thickness is 0.2 r = 6 px, so the left brow covers y = 86.4 to 92.4. The samples at 85 and 94
// lie just outside that band and catch a brow that is too thick or out of place.
TEST(BrowsPartTest, FullAmountIsOpaqueAndTwoTenthsOfARadiusThick)
{
    Face face;
    face.config.rimColor = whiteInk;
    face.pose.set(Channel::browAmount, 1.0);
    const QImage image = face.paint(BrowsPart());
    // Left brow centred on x = 80 at y = 89.4; width 6 px.
    EXPECT_EQ(at(image, 80, 89.4), whiteInk);
    EXPECT_EQ(at(image, 80, 85), backdrop);
    EXPECT_EQ(at(image, 80, 94), backdrop);
}

TEST(BrowsPartTest, AngledBrowsMirrorEachOther)
{
    Face face;
    face.config.rimColor = whiteInk;
    face.pose.set(Channel::browAmount, 1.0);
    face.pose.set(Channel::browAngle, 0.4);
    const QImage image = face.paint(BrowsPart());
    int differences = 0;
    // The axis x = 120 runs between columns 119 and 120, so column x pairs with 239 - x. A
    // difference of up to 3 levels passes as anti-aliasing.
    for (int y = 60; y < 120; ++y) {
        for (int x = 0; x < 120; ++x)
            differences += std::abs(redOf(image.pixel(x, y)) - redOf(image.pixel(239 - x, y))) > 3;
    }
    EXPECT_EQ(differences, 0);
    // A positive angle lowers the inner ends: the inner end of the left brow (x near 100) sits lower.
    EXPECT_EQ(at(image, 95, 95), whiteInk);
    // A level brow ends at y = 92.4, so ink at y = 95 can only come from the tilt; the outer end
    // has risen and leaves this spot bare.
    EXPECT_EQ(at(image, 65, 95), backdrop);
}

TEST(StyledBrowTest, DrawsOnlyForStylesWithABrowStyleWhateverTheAmount)
{
    for (const BrowStyle style : { BrowStyle::none, BrowStyle::arched, BrowStyle::slim, BrowStyle::bold,
             BrowStyle::straight }) {
        Face face;
        face.spec.browStyle = style;
        // Styled brows take the pupil colour, unlike the free brows above, which take the rim
        // colour.
        face.config.pupilColor = whiteInk;
        face.pose.set(Channel::browAmount, 0.0);
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            drawStyledBrow(canvas, QPointF(120, 120), face.config, face.spec, face.pose, true, 40, 40);
            // The function must restore every canvas state it saves, also when it draws nothing,
            // or later drawing would inherit its transform or clip.
            EXPECT_EQ(canvas.saveCount(), 1);
        }
        painter.end();
        EXPECT_EQ(countUnlike(image, backdrop) > 0, style != BrowStyle::none) << static_cast<int>(style);
    }
}

// A straight centre line makes the box height equal the full thickness of 10. Near the start the
// path still reaches 4.5 to the side. At the end a fifth of 10 is left, 1 to each side, so at x =
// 99 an offset of 0.5 is inside and 1.5 is outside.
TEST(StyledBrowTest, BrowPathTapersToAFifthAtItsEnd)
{
    QPainterPath path;
    browPathInto(path, QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), 10);
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.height(), 10, 1e-9);
    EXPECT_TRUE(path.contains(QPointF(20, 4.5)));
    EXPECT_FALSE(path.contains(QPointF(99, 1.5)));
    EXPECT_TRUE(path.contains(QPointF(99, 0.5)));
}

TEST(BlushPartTest, AmountIsTheLargerOfRestAndLiveTimesTheSetting)
{
    struct Case {
        double rest;
        double live;
        double setting;
        double alpha; // of the pink over the backdrop, as a share of 0.72
    };
    // The share is max(rest, live) times the setting, capped at 1. Rest 0.3 against live 0.1 gives
    // 0.3, an alpha of about 55; a setting of 2 on full blush stays at 1, about 184.
    for (const Case c : { Case { 0.3, 0.1, 1.0, 0.3 }, { 0.0, 0.0, 1.0, 0.0 }, { 1.0, 1.0, 0.0, 0.0 },
             { 1.0, 1.0, 2.0, 1.0 }, { 0.0, 1.0, 1.0, 1.0 } }) {
        Face face;
        face.spec.restBlush = c.rest;
        face.pose.set(Channel::blush, c.live);
        face.config.blushAmount = c.setting;
        // With no background the picture starts transparent, so the alpha read back is the blush's
        // own.
        face.paintBackground = false;
        const QImage image = face.paint(BlushPart());
        // Right cheek centre: (120 + 40 + 24.8, 120 + 44.8).
        EXPECT_NEAR(alphaOf(at(image, 184.8, 164.8)), 0.72 * c.alpha * 255, 2) << c.rest << " " << c.live;
    }
}

constexpr Stroke oneWhisker[] = { { QPointF(100, 100), QPointF(0, 100), 10 } };
constexpr Stroke twoWhiskers[] = { { QPointF(100, 100), QPointF(0, 100), 10 }, { QPointF(300, 100), QPointF(400, 100), 10 } };

TextureSpec picture(std::span<const Stroke> whiskers)
{
    // 400 x 200 with its eyes 200 apart: fitted at scale 0.4 (eyes 80 px apart) about the head.
    return { .asset = "test", .width = 400, .height = 200, .eyeLeft = QPointF(100, 80),
        .eyeRight = QPointF(300, 80), .blush = { QPointF(100, 150), QPointF(300, 150), 20 }, .whiskers = whiskers };
}

TEST(BlushPartTest, AnchorsOfAPicturePlaceTheOvals)
{
    const TextureSpec texture = picture({});
    Face face;
    // The spec keeps only a pointer, so the texture has to outlive every paint of this face.
    face.spec.texture = &texture;
    face.pose.set(Channel::blush, 1.0);
    face.paintBackground = false;
    const QImage image = face.paint(BlushPart());
    const QRectF fitted = face.frame.fit(texture);
    // The left anchor is 100 picture pixels from the middle between the eyes, which is 40 px at
    // scale 0.4. That puts the oval near x = 80, well away from the 55.2 that eye spacing would
    // give.
    const QPointF left = texture.map(fitted, texture.blush.left);
    EXPECT_GT(alphaOf(at(image, left.x(), left.y())), 150);
    // The eye-spacing place is empty.
    EXPECT_EQ(alphaOf(at(image, 120 - 64.8, 164.8)), 0);
}

TEST(WhiskersPartTest, PositiveLiftRaisesTipsOnBothSides)
{
    // 0.0009 is below the 0.001 threshold, so those whiskers must still lie at rest.
    for (const double lift : { 0.0, 0.0009, 1.0 }) {
        const TextureSpec texture = picture(twoWhiskers);
        Face face;
        face.spec.texture = &texture;
        face.config.rimColor = whiteInk;
        face.pose.set(Channel::whiskerLift, lift);
        const QImage image = face.paint(WhiskersPart());
        const QRectF fitted = face.frame.fit(texture);
        for (const Stroke& stroke : twoWhiskers) {
            const QPointF root = texture.map(fitted, stroke.from);
            const QPointF tip = texture.map(fitted, stroke.to);
            // Sampling at nine tenths of the length stays clear of the stroke's end. A whisker is
            // 40 px long here, so the sample is 36 px from the root and a full lift raises it by
            // 36 sin 0.45, about 16 px, far more than the 4 px stroke.
            const QPointF near = root + (tip - root) * 0.9;
            EXPECT_EQ(redOf(at(image, near.x(), near.y())) > 200, lift < 0.001) << lift;
            if (lift > 0.5) {
                // Turned by 0.45 radians upwards.
                const QPointF raised = root + QPointF((near - root).x() * std::cos(0.45), -std::abs((near - root).x()) * std::sin(0.45));
                EXPECT_GT(redOf(at(image, raised.x(), raised.y())), 200);
            }
        }
    }
}

// Three cases in turn: a face given no picture, a picture without whiskers, and one with a single
// left whisker, which must leave the right half untouched.
TEST(WhiskersPartTest, DrawsNothingWithoutWhiskersAndEachStrokeOtherwise)
{
    Face face;
    face.config.rimColor = whiteInk;
    EXPECT_EQ(countUnlike(face.paint(WhiskersPart()), backdrop), 0);
    const TextureSpec none = picture({});
    face.spec.texture = &none;
    EXPECT_EQ(countUnlike(face.paint(WhiskersPart()), backdrop), 0);
    const TextureSpec one = picture(oneWhisker);
    face.spec.texture = &one;
    const QImage image = face.paint(WhiskersPart());
    EXPECT_GT(countUnlike(image, backdrop, QRect(0, 0, 120, 240)), 0);
    EXPECT_EQ(countUnlike(image, backdrop, QRect(120, 0, 120, 240)), 0);
}

}
}
