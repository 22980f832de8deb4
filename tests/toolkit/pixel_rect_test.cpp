/*
 * Tests bandsAround by adding its bands to the part two rectangles share and comparing the sum
 * with the whole box.
 */
#include "toolkit/pixel_rect.h"

#include <QRegion>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The bands around what two rectangles share cover the rest of the first, each pixel once.
TEST(PixelRect, BandsAroundCoverTheRestOfTheBoxOnce)
{
    const QRect box(10, 20, 100, 50);
    const struct {
        const char* name;
        QRect inner;
    } cases[] = {
        { "inside", QRect(30, 30, 20, 10) },
        { "over an edge", QRect(0, 60, 40, 40) },
        { "the whole box", box },
        { "larger than the box", QRect(0, 0, 300, 300) },
        { "apart", QRect(200, 200, 5, 5) },
        { "empty", QRect() },
    };
    for (const auto& c : cases) {
        QRegion covered(box & c.inner);
        // A region hides pixels added twice, so they are also counted: in "over an edge" the share
        // is 30 * 10 = 300, leaving 4,700 for the bands.
        int area = (box & c.inner).width() * (box & c.inner).height();
        for (const QRect& band : bandsAround(box, c.inner)) {
            // contains() is false for a null rectangle, so a band without pixels must not reach
            // the checks.
            if (band.isEmpty())
                continue;
            EXPECT_TRUE(box.contains(band)) << c.name;
            EXPECT_FALSE(covered.intersects(band)) << c.name;
            covered += band;
            area += band.width() * band.height();
        }
        EXPECT_EQ(covered, QRegion(box)) << c.name;
        EXPECT_EQ(area, box.width() * box.height()) << c.name;
    }
}

}
}
