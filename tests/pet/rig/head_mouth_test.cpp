/*
 * Paints the head and mouth parts onto small images and judges them by sampled pixels, counts of
 * changed pixels or whole pictures. Each case sets up its own Face, whose paint call hands config,
 * spec, frame and poses to the renderer. To judge a mouth's form and ink, the picture from
 * MouthPart is compared with one painted directly from a known form and ink. That comparison is
 * exact, so both must use the same anchor and size.
 */
#include "pet/rig/head_part.h"
#include "pet/rig/mouth_part.h"
#include "pet/rig/face_ink.h"

#include "face_test_context.h"
#include "pet/rig/mouth_painter.h"
#include "pet/style/mouth_form.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using facetest::at;
using facetest::backdrop;
using facetest::countUnlike;
using facetest::Face;

constexpr Argb orange = 0xFFF0A040;

// Radius 1.32 x (40 + 40) = 105.6 about (120, 120 + 24.8).
TEST(HeadPartTest, CircleIsTheBodyDiscBelowTheHeadLitFromTheUpperLeftAndOutlined)
{
    const face_ink::BodyTones tones = face_ink::bodyTones(orange);
    for (const double rate : { 0.0, 1.5 }) {
        Face face;
        face.config.faceColor = orange;
        face.spec.bodyWaveRate = rate;
        face.time = 0.37;
        const QImage image = face.paint(HeadPart());
        const QPointF c(120, 144.8);
        for (const double angle : { 0.0, 1.0, 2.5, 4.0 }) {
            const QPointF dir(std::sin(angle), -std::cos(angle));
            const QPointF edge = c + dir * 105.6;
            const QPointF out = c + dir * 109;
            // The disc reaches down to 144.8 + 105.6 = 250.4, past the 240 px image, and
            // QImage::pixel needs coordinates inside it. A point near the bottom would therefore
            // be left out.
            if (edge.x() >= 0 && edge.x() < 240 && edge.y() >= 0 && edge.y() < 240) {
                EXPECT_EQ(at(image, edge.x(), edge.y()), tones.line) << angle;
            }
            if (out.x() >= 0 && out.x() < 240 && out.y() >= 0 && out.y() < 240) {
                EXPECT_EQ(at(image, out.x(), out.y()), backdrop) << angle;
            }
        }
        // Lighter toward the upper left than toward the lower right, in the body's own hue.
        const Argb lit = at(image, c.x() - 55, c.y() - 55);
        const Argb shaded = at(image, c.x() + 55, c.y() + 55);
        EXPECT_GT(MouthPainter::luminance(lit), MouthPainter::luminance(orange));
        EXPECT_LT(MouthPainter::luminance(shaded), MouthPainter::luminance(orange));
        for (const Argb tone : { lit, shaded })
            EXPECT_TRUE(redOf(tone) > greenOf(tone) && greenOf(tone) > blueOf(tone)) << std::hex << tone;
        // The save count is read after the part has painted. A save left without its restore would
        // raise it and leak clip or transform into the next renderer on the same canvas.
        EXPECT_EQ(face.depthAfter, 1);
    }
}

TEST(HeadPartTest, FaceOfTheBackgroundColourShowsOnlyOnATransparentWindow)
{
    Face face;
    face.config.faceColor = face.config.backgroundColor;
    face.paintBackground = true;
    EXPECT_EQ(countUnlike(face.paint(HeadPart()), backdrop), 0);
    face.paintBackground = false;
    const Argb body = at(face.paint(HeadPart()), 120, 150);
    EXPECT_EQ(alphaOf(body), 255);
    // The area is 10 by 10 pixels well inside the disc, so 100 means that every one of them is
    // painted, with no gaps.
    EXPECT_EQ(countUnlike(face.paint(HeadPart()), 0, QRect(115, 145, 10, 10)), 100);
}

TEST(HeadPartTest, FaceColourZeroIsATransparentBody)
{
    Face face;
    face.config.faceColor = 0;
    face.paintBackground = false;
    EXPECT_EQ(countUnlike(face.paint(HeadPart()), 0), 0);
}

TEST(HeadPartTest, WavingGhostHemRepeatsEveryPeriod)
{
    Face face;
    face.config.faceColor = orange;
    face.spec.bodyShape = BodyShape::ghost;
    // At 0.5 waves per unit of time a period lasts 2, so times 0.3 and 2.3 share a phase and must
    // match to the pixel. Time 0.8 is a quarter period on and must differ.
    face.spec.bodyWaveRate = 0.5;
    face.time = 0.3;
    const QImage first = face.paint(HeadPart());
    face.time = 2.3;
    EXPECT_EQ(face.paint(HeadPart()), first);
    face.time = 0.8;
    EXPECT_NE(face.paint(HeadPart()), first);
}

TEST(MouthAnchorTest, SitsBelowTheEyesOrAtThePicturesMouth)
{
    Face face;
    face.spec.eyeAspect = 1.0;
    EXPECT_EQ(mouthAnchor(face.frame, face.spec), QPointF(120, 120 + 1.55 * 40));
    face.frame.featureOffset = QPointF(10, -5);
    EXPECT_EQ(mouthAnchor(face.frame, face.spec), QPointF(130, 115 + 1.55 * 40));

    // The picture's eyes are 200 pixels apart and the face's are 80, which gives the scale of 0.4.
    // The spec keeps only a pointer, so this texture must outlive the mouthAnchor calls below.
    const TextureSpec texture { .asset = "test", .width = 400, .height = 200, .eyeLeft = QPointF(100, 80),
        .eyeRight = QPointF(300, 80), .mouth = QPointF(200, 130) };
    face.spec.texture = &texture;
    face.frame.featureOffset = QPointF();
    // Picture at scale 0.4 about the head: 50 picture pixels below the eyes is 20 px.
    const QPointF atRest = mouthAnchor(face.frame, face.spec);
    EXPECT_NEAR(atRest.x(), 120, 1e-9);
    EXPECT_NEAR(atRest.y(), 140, 1e-9);
    face.frame.featureOffset = QPointF(10, -5);
    EXPECT_NEAR(mouthAnchor(face.frame, face.spec).x(), 130, 1e-9);
    // When body and features travel together the move counts once: 140 + 7 = 147, not 154.
    face.frame.bodyOffset = QPointF(7, 7);
    face.frame.featureOffset = QPointF(7, 7);
    EXPECT_NEAR(mouthAnchor(face.frame, face.spec).y(), 147, 1e-9);
}

// Paints the form directly, for comparison with what the part draws.
QImage direct(Face& face, const MouthForm& form, Argb ink)
{
    // Takes form and ink as given and ignores the poses, so it shows what the part should have
    // chosen. The form is held by reference, which works because painting ends before the caller's
    // temporary does.
    struct Direct final : PartRenderer {
        const MouthForm& form;
        Argb ink;
        Direct(const MouthForm& f, Argb i)
            : form(f)
            , ink(i)
        {
        }
        PartLayer layer() const override { return PartLayer::features; }
        ChannelSet channels() const override { return {}; }
        void paint(const PartContext& context) const override
        {
            MouthPainter painter;
            painter.paint(context.canvas, mouthAnchor(context.frame, context.spec), form, ink,
                context.frame.unit * context.spec.mouthScale * context.config.mouthSize);
        }
    };
    return face.paint(Direct(form, ink));
}

TEST(MouthPartTest, BlendsFromTheBaseMouthTowardTheLiveOne)
{
    struct Case {
        int baseMotif;
        int liveMotif;
        double value;
        MouthForm expected;
    };
    const MouthForm half = MouthForm::lerp(mouthForm(MouthShape::flat), mouthForm(MouthShape::smile), 0.5);
    // With no motif on either pose (-1) the spec's grin is drawn. A value of 0.5 mixes the two
    // forms evenly, and 1.4 is held at the full live mouth instead of overshooting it.
    for (const Case& c : { Case { -1, -1, 0.0, mouthForm(MouthShape::grin) },
             { static_cast<int>(MouthShape::flat), static_cast<int>(MouthShape::smile), 0.5, half },
             { static_cast<int>(MouthShape::flat), static_cast<int>(MouthShape::smile), 1.4,
                 mouthForm(MouthShape::smile) } }) {
        Face face;
        face.config.rimColor = 0x26000000;
        face.spec.mouthShape = MouthShape::grin;
        face.basePose.setMotif(Channel::mouthShape, c.baseMotif);
        face.pose.setMotif(Channel::mouthShape, c.liveMotif);
        face.pose.set(Channel::mouthShape, c.value);
        const QImage drawn = face.paint(MouthPart());
        // Two blank pictures would also be equal, so this first makes sure that a mouth was drawn.
        EXPECT_GT(countUnlike(drawn, backdrop), 0);
        EXPECT_EQ(drawn, direct(face, c.expected, face_ink::marksOf(face.config, face.spec)))
            << c.liveMotif << " " << c.value;
    }
}

TEST(MouthPartTest, InkIsTheChosenRimOrOneThatStandsOutThreeToOne)
{
    constexpr Argb skin = 0xFFE9C9A8;
    struct Case {
        bool chosen;
        Argb rim;
        std::int64_t faceColour;
        Argb expected;
    };
    // A chosen rim is used as it is, even half transparent; the other rims must stand out from the
    // face colour. No head is painted here, so that colour reaches the part through the config
    // alone, not from the pixels beneath.
    for (const Case c : { Case { true, 0x80FF0000, backdrop, 0x80FF0000 },
             // Too faint, then too dark on the dark backdrop, as is the backdrop's own line.
             { false, 0x70FF0000, backdrop, face_ink::lightInk },
             { false, 0xFF000000, 0, face_ink::lightInk }, // the dark backdrop stands in for the face
             { false, 0xFF000000, 0xFFFFFFFF, 0xFF000000 },
             // Cream on skin differs by 1.3:1: the skin's own line draws the mouth.
             { false, 0xFFF6E7C8, skin, face_ink::bodyTones(skin).line } }) {
        Face face;
        face.config.rimChosen = c.chosen;
        face.config.rimColor = c.rim;
        face.config.faceColor = c.faceColour;
        face.spec.mouthShape = MouthShape::flat;
        EXPECT_EQ(face.paint(MouthPart()), direct(face, mouthForm(MouthShape::flat), c.expected)) << std::hex << c.rim;
    }
}

TEST(MouthPartTest, MouthDisabledDrawsNothing)
{
    Face face;
    // A full live smile is set as well, so the blank picture can only come from this flag.
    face.frame.mouthEnabled = false;
    face.pose.setMotif(Channel::mouthShape, static_cast<int>(MouthShape::smile));
    face.pose.set(Channel::mouthShape, 1.0);
    EXPECT_EQ(countUnlike(face.paint(MouthPart()), backdrop), 0);
}

}
}
