/*
 * Checks the dust and cracks left where something hits an edge: how many marks are kept, how long
 * they live, what is drawn at which strength and age, and the tapering ribbon shape. A test adds
 * marks, ages them with advance and then paints them; the puff and crack counts are read only
 * after painting, since paint sets them. Bad numbers must leave the list and the ages as they
 * were.
 */
#include "pet/desk/painting/marks.h"

#include "tests/pet/desk/trace_canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

using tracetest::changedPixels;
using tracetest::render;

TEST(Marks, AddingASeventhPushesOutTheOldest)
{
    Marks marks;
    for (int i = 0; i < 7; ++i)
        marks.add(i, 0, 1, 0, 0.5, 45);
    ASSERT_EQ(marks.marks().size(), 6u);
    // The count includes marks already pushed out, so it runs on to 7 while the list stays at 6.
    EXPECT_EQ(marks.count(), 7);
    EXPECT_DOUBLE_EQ(marks.marks().front().x, 1);
    EXPECT_NEAR(marks.marks().back().seed, 0.2841436634, 1e-9);
    // The front is now the second mark added, and its seed is fixed to that mark: dropping the
    // oldest does not renumber the others.
    EXPECT_NEAR(marks.marks().front().seed, 0.5097553324, 1e-9);
}

TEST(Marks, AMarkLivesTwoPointEightSeconds)
{
    Marks marks;
    marks.add(10, 10, 0, -1, 0.002, 45);
    marks.advance(2.0);
    // The age is now 2.79 s, just short of the end; the next 0.01 s reaches 2.8 and removes the
    // mark. Its faint strength of 0.002 does not shorten its life.
    marks.advance(0.79);
    EXPECT_FALSE(marks.empty());
    marks.advance(0.01);
    EXPECT_TRUE(marks.empty());
}

TEST(Marks, StrengthDecidesDustAndCracks)
{
    struct Case {
        double strength;
        double age;
        int puffs;
        int cracks;
    };
    // Cracks need a strength of at least 0.35, while dust already shows at 0.3. Dust goes first
    // with age, and the cracks turn invisible shortly before the mark itself is removed at 2.8 s.
    const Case cases[] = {
        { 0.3, 0.2, 14, 0 }, // dust only
        { 0.35, 0.2, 14, 8 },
        { 0.002, 0.0, 0, 0 }, // too faint to draw anything
        { 1.0, 1.6, 0, 8 }, // dust gone, cracks remain
        { 1.0, 2.0, 0, 8 },
        { 1.0, 2.78, 0, 0 }, // cracks faded below one step of alpha
    };
    for (const Case& c : cases) {
        Marks marks;
        marks.add(0, 150, 1, 0, c.strength, 45);
        marks.advance(c.age);
        const QImage image = render(300, 300, [&](Canvas& canvas) { marks.paint(canvas, {}); });
        EXPECT_EQ(marks.puffsDrawn(), c.puffs) << c.strength << " at " << c.age;
        EXPECT_EQ(marks.cracksDrawn(), c.cracks) << c.strength << " at " << c.age;
        // The counts must agree with the picture: pixels change exactly when at least one puff or
        // crack was counted.
        EXPECT_EQ(changedPixels(image) > 0, c.puffs + c.cracks > 0) << c.strength << " at " << c.age;
    }
}

TEST(Marks, CracksGrowToFullLengthInTheFirstTenthOfTheirLife)
{
    // Compare how far the cracks reach at 0.14 s and at 0.5 s along a floor hit.
    const auto reach = [](double age) {
        Marks marks;
        marks.add(200, 299, 0, -1, 1, 60);
        marks.advance(age);
        const QImage image = render(400, 300, [&](Canvas& canvas) { marks.paint(canvas, {}); },
            age > 0.3 ? "marks_floor" : nullptr);
        // The bounds start crossed, so a picture without any change gives -400 and fails the check
        // that the full reach is positive.
        int left = 400;
        int right = 0;
        for (int x = 0; x < 400; ++x)
            for (int y = 290; y < 300; ++y)
                if (image.pixel(x, y) != tracetest::backdrop) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    // A tenth of the 2.8 s life is 0.28 s, so at 0.14 s the cracks should be half grown, and at
    // 0.5 s they have long stopped growing.
    const int half = reach(0.14);
    const int full = reach(0.5);
    EXPECT_GT(full, 0);
    EXPECT_NEAR(half, full / 2.0, full * 0.15);
}

TEST(Marks, RibbonTapersAndSurvivesCoincidentPoints)
{
    QPainterPath path;
    const std::array<double, 3> xs { 0, 10, 20 };
    const std::array<double, 3> ys { 0, 0, 0 };
    Marks::ribbon(path, xs, ys, 4);
    const QRectF box = path.boundingRect();
    EXPECT_DOUBLE_EQ(box.top(), -2);
    EXPECT_DOUBLE_EQ(box.bottom(), 2);
    EXPECT_DOUBLE_EQ(box.right(), 20);

    const std::array<double, 3> same { 5, 5, 5 };
    // The path still holds the first ribbon here; a left edge of 3 instead of 0 shows that ribbon
    // clears it first. Points without a direction give a flat bar of the full width, 5 - 2 to 5 +
    // 2.
    Marks::ribbon(path, same, same, 4);
    const QRectF bar = path.boundingRect();
    EXPECT_DOUBLE_EQ(bar.left(), 3);
    EXPECT_DOUBLE_EQ(bar.right(), 7);
    EXPECT_DOUBLE_EQ(bar.height(), 0);
}

TEST(Marks, AnEmptyListLeavesTheCanvasAlone)
{
    Marks marks;
    const QImage image = render(50, 50, [&](Canvas& canvas) {
        marks.paint(canvas, { 10, 10 });
        // Checked inside the callback, while the canvas is still in use: painting nothing must not
        // leave a saved state behind.
        EXPECT_EQ(canvas.saveCount(), 1);
    });
    EXPECT_EQ(changedPixels(image), 0);
}

TEST(Marks, BadNumbersAreNotRecorded)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Marks marks;
    marks.add(nan, 0, 1, 0, 0.5, 45);
    marks.add(0, 0, 1, 0, std::numeric_limits<double>::infinity(), 45);
    EXPECT_TRUE(marks.empty());
    // A refused mark does not use up a number either.
    EXPECT_EQ(marks.count(), 0);
    marks.add(0, 0, 1, 0, 0.5, 45);
    marks.advance(nan);
    EXPECT_DOUBLE_EQ(marks.marks().front().age, 0);
}

}
}
