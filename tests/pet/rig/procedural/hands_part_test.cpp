/*
 * Paints hands and feet through HandsPart on a small face and compares the images or counts their
 * pixels. One class serves both ends: the LimbEnd it is built with picks its spec and its
 * channels, arms for hands and legs for feet. The fixture gives both ends the same spec, and the
 * tests change that spec, the texture or the pose between paints.
 */
#include "pet/rig/procedural/hands_part.h"
#include "pet/style/style_parts.h"
#include "tests/pet/rig/procedural/limb_face.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr Argb palm = 0xFF00FF00;
constexpr Argb back = 0xFF0000FF;

// Pixels close to a pure colour.
int pixelsLike(const QImage& image, Argb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = QColor::fromRgba(image.pixel(x, y));
            // Asking for an alpha above 250 leaves out the softened pixels along an edge, which
            // are partly transparent.
            if (p.alpha() > 250 && std::abs(p.red() - redOf(colour)) < 40 && std::abs(p.green() - greenOf(colour)) < 40
                && std::abs(p.blue() - blueOf(colour)) < 40)
                ++n;
        }
    }
    return n;
}

// A 200 px picture whose eyes, 40 px apart either side of x = 100, fit the small face's
// eyes 15 px either side of the middle: one picture pixel is 0.75 canvas units.
class HandsPaintTest : public testing::Test {
protected:
    HandsPaintTest()
    {
        m_texture.width = 200;
        m_texture.height = 200;
        m_texture.eyeLeft = QPointF(80, 100);
        m_texture.eyeRight = QPointF(120, 100);
        // The face holds pointers to these members, so a test can change m_spec or m_texture and
        // the next paint follows.
        m_face.spec.texture = &m_texture;
        m_face.spec.hands = &m_spec;
        m_face.spec.feet = &m_spec;
    }

    TextureSpec m_texture;
    HandSpec m_spec { .pair = true,
        .root = QPointF(50, 120),
        .length = 60,
        .width = 36,
        .outline = 3,
        .restAngle = 1.2,
        .raisedAngle = -1.1,
        .curl = 1,
        .palmColor = palm,
        .backColor = back,
        .shadowColor = 0xFF000000,
        .markColor = 0xFFFFFFFF,
        .outlineColor = 0xFF000000 };
    limbtest::SmallFace m_face;
    HandsPart m_hands { LimbEnd::hands };
    HandsPart m_feet { LimbEnd::feet };
};

TEST_F(HandsPaintTest, NothingWithoutATextureOrASpec)
{
    m_face.pose.set(Channel::armRight, 1);
    m_face.spec.texture = nullptr;
    EXPECT_EQ(facetest::countUnlike(m_face.paint(m_hands, m_feet), 0u), 0);
    // The texture is put back so that the missing specs alone account for the second blank image.
    m_face.spec.texture = &m_texture;
    m_face.spec.hands = nullptr;
    m_face.spec.feet = nullptr;
    EXPECT_EQ(facetest::countUnlike(m_face.paint(m_hands, m_feet), 0u), 0);
    EXPECT_EQ(m_face.depthAfter, 1);
}

TEST_F(HandsPaintTest, PairIsMirroredAboutThePicturesMiddle)
{
    const QImage image = m_face.paint(m_hands);
    EXPECT_GT(limbtest::inkIn(image, true), 50);
    // The picture's middle at x = 100 lands on canvas x = 120, which is the axis given here.
    EXPECT_LE(limbtest::mirrorMismatch(image, 120), 2);
    EXPECT_EQ(m_face.depthAfter, 1);
}

TEST_F(HandsPaintTest, SingleHandIsTheRightOneOnItsOwnChannel)
{
    m_spec.pair = false;
    const QImage rest = m_face.paint(m_hands);
    EXPECT_EQ(limbtest::inkIn(rest, true), 0);
    EXPECT_GT(limbtest::inkIn(rest, false), 50);
    m_face.pose.set(Channel::armLeft, 2);
    EXPECT_EQ(m_face.paint(m_hands), rest);
    m_face.pose.set(Channel::armRight, 2);
    EXPECT_NE(m_face.paint(m_hands), rest);
}

TEST_F(HandsPaintTest, FeetFollowTheLegChannels)
{
    const QImage rest = m_face.paint(m_feet);
    m_face.pose.set(Channel::armRight, 2);
    EXPECT_EQ(m_face.paint(m_feet), rest);
    m_face.pose.set(Channel::legRight, 1);
    const QImage moved = m_face.paint(m_feet);
    // The canvas is 240 wide and split at 120: the left half must stay identical to the pixel
    // while the right foot moves.
    EXPECT_EQ(moved.copy(0, 0, 120, 240), rest.copy(0, 0, 120, 240));
    EXPECT_NE(moved.copy(120, 0, 120, 240), rest.copy(120, 0, 120, 240));
}

TEST_F(HandsPaintTest, TurnedOverShowsThePalmUntilRaised)
{
    m_spec.flip = 1;
    const QImage turned = m_face.paint(m_hands);
    EXPECT_GT(pixelsLike(turned, palm), 50);
    EXPECT_EQ(pixelsLike(turned, back), 0);
    // Both arms are raised because the colours are counted over the whole image, where a hand left
    // at rest would still show its palm.
    m_face.pose.set(Channel::armLeft, 1.3);
    m_face.pose.set(Channel::armRight, 1.3);
    const QImage raised = m_face.paint(m_hands);
    EXPECT_EQ(pixelsLike(raised, palm), 0);
    EXPECT_GT(pixelsLike(raised, back), 50);
}

TEST_F(HandsPaintTest, AttachedHandIsCutAtTheBodyEdge)
{
    // A vertical edge through the root: nothing of the left hand lies right of it.
    const std::vector<QPointF> edge { { 50, 60 }, { 50, 180 } };
    m_spec.edge = edge;
    m_face.pose.set(Channel::armLeft, 0.6);
    const QImage image = m_face.paint(m_hands);
    // The root is 50 picture pixels left of the middle, or 37.5 on the canvas, so the edge lands
    // at 82.5. The region checked for emptiness stops at 120, which keeps the right hand out of
    // the count.
    const double edgeX = 120 + (50 - 100) * 0.75;
    EXPECT_GT(facetest::countUnlike(image, 0u, QRect(0, 0, static_cast<int>(edgeX) - 1, 240)), 50);
    // The stroke may reach a third of its width inside.
    EXPECT_EQ(facetest::countUnlike(image, 0u, QRect(static_cast<int>(edgeX) + 2, 0, 120 - static_cast<int>(edgeX) - 2, 240)), 0);
}

TEST(HandsPartChannelsTest, HandsReadArmsAndFeetReadLegs)
{
    const ChannelSet hands = HandsPart(LimbEnd::hands).channels();
    const ChannelSet feet = HandsPart(LimbEnd::feet).channels();
    EXPECT_EQ(hands, test::channelSetOf({ Channel::armLeft, Channel::armRight }));
    EXPECT_EQ(feet, test::channelSetOf({ Channel::legLeft, Channel::legRight }));
}

}
}
