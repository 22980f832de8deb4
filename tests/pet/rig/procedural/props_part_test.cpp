#include "pet/core/mouth_shape.h"
#include "pet/rig/procedural/keepsake_drawing.h"
#include "pet/rig/procedural/props_part.h"
#include "tests/pet/rig/procedural/part_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pemmo {
namespace {

using parttest::colourAt;
using parttest::inkedBounds;
using parttest::near;

class PropsPartTest : public testing::Test {
protected:
    QImage wear(FaceProp prop, double amount, const FaceFrame& frame = parttest::plainFrame())
    {
        m_scene.pose.wardrobe().clear();
        m_scene.pose.wardrobe().add(static_cast<int>(prop), amount);
        return m_scene.paint(m_part, frame);
    }

    parttest::PartScene m_scene;
    PropsPart m_part;
};

TEST_F(PropsPartTest, DrawsNothingWhenNothingShows)
{
    EXPECT_FALSE(inkedBounds(m_scene.paint(m_part)));
    EXPECT_FALSE(inkedBounds(wear(FaceProp::crown, 0.01)));
    EXPECT_FALSE(inkedBounds(wear(FaceProp::toy, -3)));
    EXPECT_FALSE(inkedBounds(wear(FaceProp::shades, std::nan(""))));
    EXPECT_FALSE(inkedBounds(wear(FaceProp::none, 1)));
    EXPECT_FALSE(inkedBounds(wear(static_cast<FaceProp>(77), 1)));
    // Ground props on the floating surface, and where the first spot leaves the view.
    EXPECT_FALSE(inkedBounds(wear(FaceProp::star, 1, parttest::plainFrame(EyeSurface::floating))));
    EXPECT_FALSE(inkedBounds(wear(FaceProp::star, 1, parttest::plainFrame(EyeSurface::widget, { 180, 240 }))));
    m_scene.spec.crownProps = false;
    for (const FaceProp prop : { FaceProp::crown, FaceProp::partyHat, FaceProp::santaHat, FaceProp::headset })
        EXPECT_FALSE(inkedBounds(wear(prop, 1))) << static_cast<int>(prop);
    EXPECT_TRUE(inkedBounds(wear(FaceProp::bow, 1)));
}

// The plain frame: head centre (120, 120), unit 20, spacing 25; the mouth at (120, 151); the
// round body's top at y 73, 59.4 about (120, 132.4), where the hats rest, and its sides at
// the eyes' height, where the headset's cups sit.
TEST_F(PropsPartTest, EachPropSitsWhereItBelongs)
{
    struct Case {
        FaceProp prop;
        QRect within;
        QPointF sample;
        Argb colour;
    };
    const Case cases[] = {
        { FaceProp::crown, { 90, 50, 60, 33 }, { 108, 73 }, 0xFFFFC83D },
        { FaceProp::partyHat, { 95, 30, 55, 52 }, { 120.3, 69.4 }, 0xFFFF4545 },
        { FaceProp::santaHat, { 95, 28, 55, 55 }, { 121, 57 }, 0xFFD8323C },
        { FaceProp::shades, { 70, 100, 101, 41 }, { 140, 120 }, 0xFF191C24 },
        { FaceProp::headset, { 50, 60, 140, 100 }, { 178.5, 122 }, 0xFF7C8CF8 },
        { FaceProp::bow, { 100, 155, 40, 30 }, { 128, 170 }, 0xFFE8496A },
        // Below the right eye, which it would reach into beside the mouth.
        { FaceProp::snotBubble, { 122, 140, 48, 48 }, { 146, 164 }, 0x70C8ECFF },
        { FaceProp::toy, { 160, 170, 20, 24 }, { 170, 183 }, 0xFF6FA8FF },
    };
    for (const Case& c : cases) {
        const QImage image = wear(c.prop, 1);
        const std::optional<QRect> bounds = inkedBounds(image);
        ASSERT_TRUE(bounds) << static_cast<int>(c.prop);
        EXPECT_TRUE(c.within.contains(*bounds)) << static_cast<int>(c.prop) << ": " << bounds->x() << ","
                                                << bounds->y() << " " << bounds->width() << "x" << bounds->height();
        EXPECT_TRUE(near(colourAt(image, c.sample.x(), c.sample.y()), c.colour, 4))
            << static_cast<int>(c.prop) << std::hex << " " << colourAt(image, c.sample.x(), c.sample.y());
    }
}

TEST_F(PropsPartTest, HeadPropsComeDownFadingAndTheBlowerUnrollsWithTheBlow)
{
    const auto mostOpaque = [](const QImage& image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        }
        return most;
    };
    for (const FaceProp prop : { FaceProp::crown, FaceProp::partyHat, FaceProp::santaHat, FaceProp::headset }) {
        const QImage halfOn = wear(prop, 0.5);
        const QRect half = *inkedBounds(halfOn);
        const QRect full = *inkedBounds(wear(prop, 1));
        // Half on, it is half seen, and a crown or hat is 15 px above its place (more for a
        // hat's hop); a headset, whose boom lies under the eyes, stays where it is worn.
        EXPECT_NEAR(mostOpaque(halfOn), 128, 2) << enumName(prop);
        if (prop == FaceProp::headset) {
            EXPECT_EQ(half, full);
            continue;
        }
        EXPECT_LE(half.top(), full.top() - 14) << enumName(prop);
        EXPECT_LE(half.bottom(), full.bottom() - 14) << enumName(prop);
    }

    m_scene.pose.show(Channel::mouthShape, static_cast<int>(MouthShape::blow), 0);
    const QRect curled = *inkedBounds(wear(FaceProp::blower, 1));
    m_scene.pose.show(Channel::mouthShape, static_cast<int>(MouthShape::blow), 1);
    const QRect unrolled = *inkedBounds(wear(FaceProp::blower, 1));
    // From the mouth at x 121.2, 46 long when unrolled, turned down a little.
    EXPECT_LT(curled.right(), 156);
    EXPECT_GT(unrolled.right(), 160);
    EXPECT_GE(curled.left(), 112);
}

class KeepsakeDrawingTest : public testing::Test {
protected:
    template<typename Draw>
    static QImage render(Draw draw)
    {
        QImage image(parttest::side, parttest::side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            draw(canvas);
        }
        painter.end();
        return image;
    }
};

TEST_F(KeepsakeDrawingTest, TinyKeepsakesAreLeftOut)
{
    const auto keepsake = [](double amount) {
        return render([&](Canvas& c) { paintKeepsakeAt(c, FaceProp::heart, { 120, 120 }, 2, amount); });
    };
    EXPECT_FALSE(inkedBounds(keepsake(0.2)));
    EXPECT_TRUE(inkedBounds(keepsake(0.3)));
    EXPECT_FALSE(inkedBounds(render([](Canvas& c) { paintKeepsakeAt(c, FaceProp::heart, { 120, 120 }, std::nan(""), 1); })));
    EXPECT_FALSE(inkedBounds(render([](Canvas& c) {
        paintKeepsake(c, FaceProp::heart, { { 120, 120 }, 40, false }, 1);
    })));
}

// Foot at (120, 180), size 40: each drawing in its colour above a shadow on the ground.
TEST_F(KeepsakeDrawingTest, EachKeepsakeStandsOnItsShadow)
{
    constexpr double z = 40;
    constexpr QPointF foot(120, 180);
    struct Case {
        FaceProp prop;
        QPointF sample; // in sizes from the foot
        Argb colour;
    };
    const Case cases[] = {
        { FaceProp::sprig, { 0.49, -1.1 }, 0xFF6ECB63 },
        { FaceProp::heart, { -0.4, -0.8 }, 0xFFE8496A },
        { FaceProp::moon, { -0.35, -0.35 }, 0xFFF2D06B },
        { FaceProp::star, { 0, -0.7 }, 0xFFFFC83D },
        { FaceProp::toy, { 0.2, -0.5 }, 0xFF6FA8FF },
        { FaceProp::pennant, { -0.05, -1.247 }, 0xFF7ED9A6 },
        { FaceProp::pebble, { 0.3, -0.3 }, 0xFF9AA3AD },
        { FaceProp::diya, { 0, -0.2 }, 0xFFC8743A },
        { FaceProp::pumpkin, { 0, -0.55 }, 0xFFF28A24 },
    };
    for (const Case& c : cases) {
        const QImage image = render([&](Canvas& canvas) { paintKeepsakeAt(canvas, c.prop, foot, z, 1); });
        const QPointF at = foot + c.sample * z;
        EXPECT_TRUE(near(colourAt(image, at.x(), at.y()), c.colour, 4))
            << static_cast<int>(c.prop) << std::hex << " " << colourAt(image, at.x(), at.y());
        EXPECT_TRUE(near(colourAt(image, foot.x() - 0.75 * z, foot.y() + 0.1 * z), 0x4D000000, 2))
            << static_cast<int>(c.prop);
        // Standing on the foot: the pebble's outline reaches lowest, .32 sizes down.
        EXPECT_LE(inkedBounds(image)->bottom(), foot.y() + 0.33 * z) << static_cast<int>(c.prop);
    }
    // A prop with no keepsake drawing leaves only the shadow.
    const QImage crown = render([&](Canvas& canvas) { paintKeepsakeAt(canvas, FaceProp::crown, foot, z, 1); });
    const QRect shadow = *inkedBounds(crown);
    EXPECT_NEAR(shadow.width(), 1.7 * z, 2);
    EXPECT_NEAR(shadow.height(), 0.52 * z, 2);
}

}
}
