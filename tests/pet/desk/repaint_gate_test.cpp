#include "pet/desk/repaint_gate.h"

#include "pet/core/pose.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Three sprites side by side, each moved right by its own distance (points).
RigLook lookMovedBy(const std::array<double, 3>& moves)
{
    RigLook look;
    look.count = 3;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const QPointF at(100.0 * static_cast<double>(i) + moves[i], 0);
        look.sprites[i] = { .first = at, .last = at + QPointF(50, 50), .key = 1, .area = QRectF(at, QSizeF(50, 50)) };
    }
    return look;
}

// A sprite past its limit is painted again with those more than halfway there, which
// would otherwise each wake the pet a moment later; those less than halfway wait.
TEST(RepaintGate, SpritesHalfwayToTheirLimitArePaintedWithOneBeyondIt)
{
    RepaintGate gate;
    gate.fit(100, 10);
    const Pose pose;
    const auto decide = [&](const std::array<double, 3>& moves) {
        return gate.decide(pose, {}, {}, lookMovedBy(moves), 0, 0.1, QPointF(0, 0), false);
    };
    ASSERT_TRUE(decide({ 0, 0, 0 }).whole) << "the first look paints the whole pet";
    gate.shownWhole();

    EXPECT_TRUE(decide({ 0.4, 0.6, 0.3 }).area.isEmpty()) << "nothing has moved a point yet";
    const RepaintGate::Decision decision = decide({ 0.7, 1.2, 0.4 });
    EXPECT_FALSE(decision.whole);
    EXPECT_TRUE(decision.area.contains(QRectF(100, 0, 50, 50))) << "the sprite beyond its limit";
    EXPECT_TRUE(decision.area.contains(QRectF(0, 0, 50, 50))) << "the one halfway there comes along";
    EXPECT_FALSE(decision.area.intersects(QRectF(200.5, 0, 50, 50))) << "the one less than halfway waits";

    // The ones painted count as shown where they were painted.
    EXPECT_TRUE(decide({ 0.9, 1.4, 0.45 }).area.isEmpty());
}

}
}
