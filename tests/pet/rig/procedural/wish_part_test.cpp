/*
 * Checks the wish bubble and the flash glow at two levels: the numbers wishLayout returns for a
 * known head, and the pixels that painting leaves in an image. The layout tests and paintedWish
 * mostly share one view, head, unit and spacing, so a change to the bubble's proportions moves the
 * expected pixels as well as the expected numbers. The last two tests go through WishPart and
 * FlashPart, which take their strength from channels of the scene's pose.
 */
#include "pet/rig/procedural/flash_part.h"
#include "pet/rig/procedural/wish_part.h"
#include "tests/pet/rig/procedural/part_render.h"
#include "toolkit/timing_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using parttest::colourAt;
using parttest::inkedBounds;
using parttest::near;

// A head at (100, 150) in a 240 x 240 view, unit 20, spacing 25: the bubble is 18.4 across
// and sits at (160.75, 112).
constexpr QSizeF view(240, 240);
constexpr QPointF head(100, 150);

TEST(WishLayoutTest, DotsTrailInAndTheCloudPopsOpenBetweenPoint32AndPoint7)
{
    struct Case {
        double amount;
        bool firstDot;
        bool secondDot;
        bool cloud;
    };
    // The rows at 0.02 and 0.32 sit exactly where the first dot and the cloud start. Their
    // progress is still 0 there, so neither may have a size yet.
    const Case cases[] = {
        { 0.02, false, false, false },
        { 0.1, true, false, false },
        { 0.3, true, true, false },
        { 0.32, true, true, false },
        { 0.4, true, true, true },
        { 1.0, true, true, true },
    };
    for (const Case& c : cases) {
        const WishLayout layout = wishLayout(view, head, 20, 25, c.amount);
        EXPECT_EQ(layout.dotRadii[0] > 0, c.firstDot) << c.amount;
        EXPECT_EQ(layout.dotRadii[1] > 0, c.secondDot) << c.amount;
        EXPECT_EQ(layout.pop > 0, c.cloud) << c.amount;
    }
    const WishLayout at = wishLayout(view, head, 20, 25, 0.1);
    EXPECT_DOUBLE_EQ(at.size, 18.4);
    // The first dot starts at 0.02 and grows over 0.18, so an amount of 0.1 is 0.08 / 0.18, about
    // 0.44 of the way, before easing.
    EXPECT_DOUBLE_EQ(at.dotRadii[0], 18.4 * 0.12 * easeOutBack(0.08 / 0.18));
    // The dots at a third and two thirds from the head's side to the cloud's lower left.
    const QPointF from(100 + 0.45 * 45, 150 - 17);
    // The trail runs from (120.25, 133) to (151.55, 125.8), which puts the first dot's x at 120.25
    // + 31.3 / 3, about 130.68.
    const QPointF to(160.75 - 9.2, 112 + 13.8);
    EXPECT_NEAR(at.dots[0].x(), from.x() + (to.x() - from.x()) / 3, 1e-9);
    EXPECT_NEAR(at.dots[1].y(), from.y() + 2 * (to.y() - from.y()) / 3, 1e-9);
}

TEST(WishLayoutTest, PopOvershootsThenSettlesAtFullSize)
{
    double highest = 0;
    // The peak lies somewhere inside the range, so the sweep looks for it in small steps instead
    // of naming the amount where it falls.
    for (double v = 0.32; v <= 0.7; v += 0.01)
        highest = std::max(highest, wishLayout(view, head, 20, 25, v).pop);
    EXPECT_GT(highest, 1.05);
    // Amounts above 1 must act like 1: at 4 the pop is still exactly 1, and the scale is the plain
    // bubble size.
    for (const double v : { 0.7, 0.85, 1.0, 4.0 }) {
        const WishLayout layout = wishLayout(view, head, 20, 25, v);
        EXPECT_EQ(layout.pop, 1.0) << v;
        EXPECT_DOUBLE_EQ(layout.scale, layout.size);
    }
    // NaN must become 0, or it would spread into the sizes and positions worked out from the
    // amount.
    EXPECT_EQ(wishLayout(view, head, 20, 25, std::nan("")).amount, 0.0);
}

TEST(WishLayoutTest, TheCloudStaysInsideTheView)
{
    struct Case {
        QSizeF view;
        QPointF head;
        QPointF centre;
    };
    // f = min(18.4, .26 x shorter side); g = 1.13 f + 1.
    const Case cases[] = {
        { { 240, 240 }, { 100, 150 }, { 160.75, 112 } },
        { { 240, 240 }, { 220, 20 }, { 240 - 21.792, 21.792 } },
        // Narrower than 2g: held at g. f = 1.04, g = 2.1752.
        { { 4, 240 }, { 2, 150 }, { 2.1752, 112 } },
    };
    // In the second row f is 18.4 and g is 21.792. A head at (220, 20) would put the centre at
    // (280.75, -18), so x is held at 240 - g and y at g.
    for (const Case& c : cases) {
        const WishLayout layout = wishLayout(c.view, c.head, 20, 25, 1);
        EXPECT_NEAR(layout.centre.x(), c.centre.x(), 1e-9) << c.view.width();
        EXPECT_NEAR(layout.centre.y(), c.centre.y(), 1e-9) << c.view.width();
    }
}

QImage paintedWish(Want want, double amount, double unit = 20)
{
    QImage image(parttest::side, parttest::side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        // The inner scope destroys the canvas while its painter is still active; only then is the
        // painter ended and the image handed out.
        Canvas canvas(painter);
        paintWish(canvas, view, head, want, unit, 25, amount);
    }
    painter.end();
    return image;
}

TEST(WishBubbleTest, ShowsEachWantsIconInAWhiteCloud)
{
    // An amount of 0.01 comes before the first dot's start at 0.02, so nothing may be inked.
    EXPECT_FALSE(inkedBounds(paintedWish(Want::play, 0.01)));
    // Only the trail before the cloud opens: everything below and left of the cloud.
    const QRect trail = *inkedBounds(paintedWish(Want::play, 0.3));
    // The dots' centres are near (130.7, 130.6) and (141.1, 128.2), so small discs there stay
    // clear of both limits.
    EXPECT_LT(trail.right(), 160);
    EXPECT_GT(trail.top(), 118);

    struct Case {
        Want want;
        QPointF sample; // in icon sizes (11.408) from the cloud's centre (160.75, 112)
        Argb colour;
    };
    const Case cases[] = {
        { Want::attention, { 0, 0.42 }, 0xFFFFC08A },
        { Want::play, { 0, 0.5 }, 0xFF6FA8FF },
        { Want::rest, { -0.22, 0.3 - 0.33 }, 0xFFB9C7FF },
        { Want::quiet, { -0.42, -0.2 }, 0xFFD5DBE8 },
    };
    for (const Case& c : cases) {
        const QImage image = paintedWish(c.want, 1);
        const QRect bounds = *inkedBounds(image);
        // The top puff reaches 1.06 bubble sizes above the centre.
        EXPECT_NEAR(bounds.top(), 112 - 1.06 * 18.4 - 0.13 * 18.4, 1.5);
        // For rest, the sample (-0.22, -0.03) times 11.408 lands near (158.24, 111.66).
        const QPointF at = QPointF(160.75, 112) + c.sample * 0.62 * 18.4;
        EXPECT_TRUE(near(colourAt(image, at.x(), at.y()), c.colour, 4))
            << static_cast<int>(c.want) << std::hex << " " << colourAt(image, at.x(), at.y());
        // Cloud white beside the icon.
        EXPECT_TRUE(near(colourAt(image, 160.75 - 0.62 * 18.4 - 3, 112 + 2), 0xFFFFFFFF, 4)) << static_cast<int>(c.want);
    }
}

TEST(WishBubbleTest, WishPartShowsThePosesWantExceptWhenFloating)
{
    parttest::PartScene scene;
    const WishPart part;
    EXPECT_FALSE(inkedBounds(scene.paint(part)));
    scene.pose.show(Channel::wish, static_cast<int>(Want::rest), 1);
    EXPECT_TRUE(inkedBounds(scene.paint(part)));
    EXPECT_FALSE(inkedBounds(scene.paint(part, parttest::plainFrame(EyeSurface::floating))));
    // The value 9 has no picture, so even at full amount it must paint nothing.
    scene.pose.show(Channel::wish, 9, 1);
    EXPECT_FALSE(inkedBounds(scene.paint(part)));
}

TEST(FlashTest, GlowsOverTheBodyAsStrongAsTheFlash)
{
    parttest::PartScene scene;
    const FlashPart part;
    // A flash this faint must leave no ink at all, not even a nearly clear glow.
    scene.pose.set(Channel::flash, 0.001);
    EXPECT_FALSE(inkedBounds(scene.paint(part)));
    scene.pose.set(Channel::flash, 1);
    const QImage image = scene.paint(part);
    // About the body circle's centre (120, 132.4), radius 1.9 x 59.4.
    EXPECT_NEAR(alphaOf(colourAt(image, 120, 132.4)), 0.48 * 255, 2);
    // This point is 0.45 of the radius out, about 50.8 from the centre, where the glow has fallen
    // from 0.48 to 0.264. The next one, 115 out, is past the radius of 112.86 and must be fully
    // clear.
    EXPECT_NEAR(alphaOf(colourAt(image, 120 + 0.45 * 112.86, 132.4)), 0.264 * 255, 3);
    EXPECT_EQ(alphaOf(colourAt(image, 120 - 115, 132.4)), 0);
    // Half the flash gives half the centre's alpha, 0.24 instead of 0.48, so the strength scales
    // the glow evenly.
    scene.pose.set(Channel::flash, 0.5);
    EXPECT_NEAR(alphaOf(colourAt(scene.paint(part), 120, 132.4)), 0.24 * 255, 2);
}

}
}
