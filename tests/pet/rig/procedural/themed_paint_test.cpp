/*
 * Paints the themed bodies into small transparent images and judges them by their pixels: how much
 * is covered, and whether two pictures differ. The fixture's paint() loads one pose and time into
 * a shared drive, runs the rig and hands back the image, leaving the canvas's save count in a
 * member for the test to read. Comparing two such images shows which channels move a body, that
 * time alone drives its idle motion, and that non-finite values paint as rest. The star tests at
 * the end draw its hands with no body, then map design points to pixels to check the rings about
 * the shoulder.
 */
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_frame.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/procedural/themed_rigs.h"
#include "toolkit/canvas.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace pemmo {
namespace {

using themedtest::Body;

constexpr int side = 240;
// Small enough that a body with its limbs fits in the square.
constexpr double faceScale = 0.13;

// One value for each channel that paint() sets. The name goes into failure messages and, for the
// four poses below, into the names of saved pictures.
struct PoseCase {
    const char* name;
    double armLeft;
    double armRight;
    double legLeft;
    double legRight;
    double tail;
    double headTilt;
};

constexpr PoseCase rest { "rest", 0, 0, 0, 0, 0, 0 };
// The 2.7 here and the -1 in `odd` lie outside the 0 to 2.3 span in which themed::raiseOf still
// changes, so the poses cover arms beyond both ends.
constexpr PoseCase wave { "wave", 0, 2.7, 0.58, 0, 1, 0.2 };
constexpr PoseCase cheer { "cheer", 2.3, 2.3, -0.58, 0.58, -2, -0.3 };
constexpr PoseCase odd { "odd", -1, 1.15, 0.3, -0.3, 0.5, 0 };

class ThemedPaintTest : public testing::Test {
protected:
    QImage paint(const Rig& rig, const PoseCase& pose, double time = 0.0, double excitement = 0.0)
    {
        // Comes first so that nothing from the previous call's pose carries over; pictures from
        // two calls then differ only by their arguments.
        m_drive.reset(0.0);
        m_drive.time = time;
        m_drive.excitement = excitement;
        Pose& p = m_drive.pose;
        p.set(Channel::armLeft, pose.armLeft);
        p.set(Channel::armRight, pose.armRight);
        p.set(Channel::legLeft, pose.legLeft);
        p.set(Channel::legRight, pose.legRight);
        p.set(Channel::tail, pose.tail);
        p.set(Channel::headTilt, pose.headTilt);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        {
            Canvas canvas(painter);
            rig.paint(canvas, QSizeF(side, side), { .config = m_config, .drive = m_drive, .scale = faceScale });
            // Read while the canvas is still alive. Each call overwrites it, so a test has to
            // check it before painting again; 1 means the rig's saves and restores balanced.
            m_saveCountAfter = canvas.saveCount();
        }
        painter.end();
        return image;
    }

    // Share of the image with some paint on it.
    static double coverage(const QImage& image)
    {
        // Counts a pixel with the faintest alpha as fully painted, so soft edges add to the share.
        // Of the 57600 pixels, a share of 0.08 is 4608 and 0.005 is 288.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return static_cast<double>(painted) / (image.width() * image.height());
    }

    // Compares pixels exactly, without tolerance. The loops run over the size of `a`, so `b` must
    // be at least as large.
    static int differing(const QImage& a, const QImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return count;
    }

    // Writes the picture for review when PEMMO_LOOK_DIR names a folder.
    static void keep(const QImage& image, Body body, const char* pose)
    {
        const char* dir = std::getenv("PEMMO_LOOK_DIR");
        // An unset and an empty variable both mean no pictures are written. Otherwise a file is
        // named after body and pose, such as cloud-wave.png.
        if (!dir || !*dir)
            return;
        QDir().mkpath(QString::fromUtf8(dir));
        const std::string name = std::string(dir) + "/" + std::string(themedtest::nameOf(body)) + "-" + pose + ".png";
        image.save(QString::fromStdString(name));
    }

    // GoogleTest builds a new fixture for each test, so the config and drive are shared between
    // paint() calls of one test but not between tests.
    EyeConfig m_config;
    EyeDrive m_drive;
    int m_saveCountAfter = 0;
};

TEST_F(ThemedPaintTest, EveryBodyPaintsInEveryPose)
{
    for (const Body body : themedtest::bodies) {
        const Rig whole = themedtest::themedRig(body);
        // Coverage is measured without the face features, which would otherwise count toward the
        // share. For the droplet this leaves just its curl, hence its much lower bound.
        const Rig alone = themedtest::themedRig(body, false);
        for (const PoseCase& pose : { rest, wave, cheer, odd }) {
            const QImage image = paint(whole, pose, 0.4);
            // Has to stand before the second paint() below, which replaces the count with the one
            // for the body alone.
            EXPECT_EQ(m_saveCountAfter, 1) << themedtest::nameOf(body);
            keep(image, body, pose.name);
            const double share = coverage(paint(alone, pose, 0.4));
            EXPECT_GT(share, body == Body::droplet ? 0.005 : 0.08) << themedtest::nameOf(body) << " " << pose.name;
            EXPECT_LT(share, 0.6) << themedtest::nameOf(body) << " " << pose.name;
        }
    }
}

TEST_F(ThemedPaintTest, LimbsFollowTheirChannelsAndTheBodyStaysPut)
{
    struct Case {
        Body body;
        PoseCase moved;
        bool moves;
    };
    // The numbers follow PoseCase: left arm, right arm, left leg, right leg, tail, head tilt. Rows
    // marked false set channels the body must ignore, such as legs on the ghost or arms below rest
    // on the heart.
    const Case cases[] = {
        { Body::cloud, { "arm", 0, 2.3, 0, 0, 0, 0 }, true },
        { Body::cloud, { "legs", 0, 0, 0.58, -0.58, 0, 0 }, true },
        // The cloud has no left hand and no tail.
        { Body::cloud, { "left", 2.3, 0, 0, 0, 2, 0 }, false },
        { Body::star, { "arms", 2.3, -1, 0, 0, 0, 0 }, true },
        { Body::star, { "legs", 0, 0, 0.58, 0, 0, 0 }, true },
        { Body::star, { "tail", 0, 0, 0, 0, 2, 0 }, false },
        { Body::valentine, { "arms", 1.8, 2.7, 0, 0, 0, 0 }, true },
        { Body::valentine, { "legs", 0, 0, 1, -1, 0, 0 }, true },
        { Body::valentine, { "below rest", -2, -2, 0, 0, 0, 0 }, false },
        { Body::boo, { "hands", 1.15, 2.7, 0, 0, 0, 0 }, true },
        { Body::boo, { "tail", 0, 0, 0, 0, 2, 0 }, true },
        { Body::boo, { "legs", 0, 0, 0.58, 0.58, 0, 0 }, false },
        { Body::droplet, { "tilt", 0, 0, 0, 0, 0, 0.3 }, true },
        { Body::droplet, { "arms", 2, 2, 0, 0, 0, 0 }, false },
    };
    for (const Case& c : cases) {
        const Rig alone = themedtest::themedRig(c.body, false);
        // Both pictures use time 1.0; with different times the idle motion would show up as a
        // difference and hide what the channels do.
        const QImage still = paint(alone, rest, 1.0);
        const QImage moved = paint(alone, c.moved, 1.0);
        EXPECT_EQ(differing(still, moved) > 0, c.moves) << themedtest::nameOf(c.body) << " " << c.moved.name;
    }
}

TEST_F(ThemedPaintTest, IdleMotionComesFromTimeAlone)
{
    for (const Body body : themedtest::bodies) {
        const Rig alone = themedtest::themedRig(body, false);
        const QImage first = paint(alone, rest, 0.3);
        // A second paint at the same time must match to the pixel, so neither the parts nor the
        // drive may carry state from one paint into the next.
        EXPECT_EQ(differing(first, paint(alone, rest, 0.3)), 0) << themedtest::nameOf(body);
        // The heart alone stands still between poses.
        EXPECT_EQ(differing(first, paint(alone, rest, 1.1)) > 0, body != Body::valentine) << themedtest::nameOf(body);
    }
}

TEST_F(ThemedPaintTest, BadChannelValuesPaintAsRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity has to give the rest picture too, not a fully raised limb. Clamping alone would not
    // do: inf / 2.3 held to 0..1 is 1.
    const PoseCase bad { "bad", nan, inf, -inf, nan, inf, nan };
    const PoseCase zero { "zero", 0, 0, 0, 0, 0, 0 };
    for (const Body body : themedtest::bodies) {
        const Rig alone = themedtest::themedRig(body, false);
        EXPECT_EQ(differing(paint(alone, bad, 0.5), paint(alone, zero, 0.5)), 0) << themedtest::nameOf(body);
        EXPECT_EQ(m_saveCountAfter, 1);
    }
}

}
}

namespace pemmo {
namespace {

// The star's hands alone over a transparent square of `pixels`, the right arm at `arm`,
// and where the star's picture lies in it.
struct StarHandsPicture {
    QImage image;
    QRectF rect;
};

StarHandsPicture starHands(double arm, int pixels)
{
    // Only the hands part is in the rig, so the paint found in the image belongs to the hands,
    // their rings and their outline, not to the star's body.
    const auto hands = std::make_shared<StarHandsPart>(twinkle::star);
    const Rig rig({ { PartKind::hands, hands } });
    EyeConfig config;
    EyeDrive drive;
    drive.reset(0.0);
    drive.pose.set(Channel::armRight, arm);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the image is
        // converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        rig.paint(canvas, QSizeF(pixels, pixels), params);
    }
    // Built from the same size, params, config and pose as the painted rig, so the rectangle
    // returned is where the hands were really drawn.
    const FaceFrame frame = FaceFrame::of(QSizeF(pixels, pixels), params, config, styleSpec(config.style), drive.pose);
    // In this format colours are not multiplied by alpha, so a faded pixel keeps its own colour
    // and can be judged light or dark apart from its fade.
    return { image.convertToFormat(QImage::Format_ARGB32), frame.fit(twinkle::star) };
}

// The star's raised right arm over a transparent canvas: where its shoulder rings and its
// outline may paint.
TEST(StarShoulderTest, RingsFadeOutAndKeepOffTheFace)
{
    const auto [image, rect] = starHands(2.3, side);
    // The picture is 540 design units wide, so k is pixels per unit. The design origin lies 47
    // units right of and 38 below the picture's corner, which is why alphaAt adds that offset
    // before scaling.
    const double k = rect.width() / 540;
    const auto alphaAt = [&](QPointF design) {
        const QPointF p = rect.topLeft() + (design + QPointF(47, 38)) * k;
        return qAlpha(image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())));
    };
    const StarHandsPart::Posed posed = StarHandsPart::posedHand(false, 2.3, 0.0);
    const QPointF shoulder = posed.shoulder;
    QPainterPath hand;
    StarGeometry::hand(false, posed.flap, hand);
    // QTransform applies the last call first: the hand is moved so its pivot is at the origin,
    // turned there, then moved so that the pivot lands on the shoulder.
    const QTransform placed = QTransform()
                                  .translate(shoulder.x(), shoulder.y())
                                  .rotateRadians(posed.angle)
                                  .translate(-posed.pivot.x(), -posed.pivot.y());
    struct Case {
        QPointF at;
        int alpha;
    };
    // Into the side point, away from the arm and the face: full within 30 of the shoulder,
    // a third at 60.
    const QPointF inward(-0.8, -0.6);
    // The direction has length 1, as 0.64 + 0.36 = 1, so the factors are distances from the
    // shoulder. The alphas fit a straight fall from 1 at 30 units to 0.3 at 60: at 48 it is 1 -
    // 0.7 x 18 / 30 = 0.58, and 0.58 x 255 is about 148.
    const Case cases[] = {
        { shoulder + 60 * inward, 77 },
        { shoulder + 48 * inward, 148 },
        // Inside the right cheek's keep-out, within the rings' reach: nothing.
        { { 340, 245 }, 0 },
        // Where the right eye's keep-out overlaps the cheek's, past the rings: nothing.
        { { 318, 236 }, 0 },
        // Beyond the last ring.
        { shoulder + 75 * inward, 0 },
    };
    for (const Case& c : cases) {
        // These two guard the cases themselves: a point off the body or under the hand would
        // measure something other than the rings, so the test stops if the geometry moves.
        ASSERT_TRUE(StarGeometry::body().contains(c.at));
        ASSERT_FALSE(placed.map(hand).contains(c.at)) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(alphaAt(c.at), c.alpha, 4) << c.at.x() << "," << c.at.y();
    }
}

// A hand's outline lies where the hand meets the desk, and over the star only past the
// rings: under their fade about a raised shoulder it left a dark ghost, cut off square
// where the face areas began.
TEST(StarShoulderTest, ARaisedHandsOutlineLeavesNoGhostOnTheBody)
{
    for (const double arm : { 1.2, 2.3 }) {
        const auto [drawn, rect] = starHands(arm, 2 * side);
        const double k = rect.width() / 540;
        const StarHandsPart::Posed posed = StarHandsPart::posedHand(false, arm, 0.0);
        // Design points well inside the body, within the rings' reach of the shoulder.
        const auto deepInBody = [](QPointF p) {
            // The point and its four neighbours 6 units away must all be inside, which keeps
            // samples off the body's own edge.
            constexpr double in = 6;
            return StarGeometry::body().contains(p) && StarGeometry::body().contains(p + QPointF(in, 0))
                && StarGeometry::body().contains(p - QPointF(in, 0)) && StarGeometry::body().contains(p + QPointF(0, in))
                && StarGeometry::body().contains(p - QPointF(0, in));
        };
        int dark = 0;
        for (double dy = -66; dy <= 66; dy += 1) {
            for (double dx = -66; dx <= 66; dx += 1) {
                const QPointF design = posed.shoulder + QPointF(dx, dy);
                // The distance is tested first, so corners of the square are dropped before the
                // costlier path lookups, up to five for each point.
                if (std::hypot(dx, dy) > 66 || !deepInBody(design))
                    continue;
                const QPointF p = rect.topLeft() + (design + QPointF(47, 38)) * k;
                const QRgb pixel = drawn.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()));
                // Gold, however faded, is light; the outline is near black.
                dark += qAlpha(pixel) > 40 && qGray(pixel) < 120 ? 1 : 0;
            }
        }
        EXPECT_EQ(dark, 0) << "arm at " << arm;
    }
}

}
}
