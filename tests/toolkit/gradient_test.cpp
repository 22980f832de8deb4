/*
 * Checks that moveRadial gives the same brush as a newly built gradient, and that it refuses
 * shared, two-point and linear ones.
 */
#include "toolkit/gradient.h"

#include <gtest/gtest.h>

#include <array>

namespace pemmo {
namespace {

TEST(Gradient, MovesARadialInPlaceOnlyWhileNothingHoldsIt)
{
    const std::array<GradientStop, 2> stops { { { 0.65, 0xFFFFFFFF }, { 1, 0xFF808080 } } };
    Gradient moved = Gradient::radial(QPointF(10, 10), 5, stops);
    ASSERT_TRUE(moved.moveRadial(QPointF(30, 20), 7));
    EXPECT_EQ(moved.brush(), Gradient::radial(QPointF(30, 20), 7, stops).brush());

    const QBrush held = moved.brush(); // a painter's state keeps a brush like this
    // Copies of a QBrush share their data, so a move in place would change held as well.
    EXPECT_FALSE(moved.moveRadial(QPointF(0, 0), 1));
    EXPECT_EQ(held, moved.brush());

    Gradient twoPoint = Gradient::radial(QPointF(0, 0), 4, QPointF(1, 1), 1, stops);
    EXPECT_FALSE(twoPoint.moveRadial(QPointF(5, 5), 4));
    Gradient linear = Gradient::linear(QPointF(0, 0), QPointF(1, 0), stops);
    EXPECT_FALSE(linear.moveRadial(QPointF(5, 5), 4));
}

}
}
