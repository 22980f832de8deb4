#include "pet/desk/habits/desk_touch.h"

#include "tests/support/desk_pet_fixture.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Release, ThrowsFromSixteenPointsASecond)
{
    struct Case {
        double speed;
        Release want;
    };
    const Case cases[] = {
        { 15, {} },
        { 1 / 0.065, {} },
        { 16, { .thrown = true, .sound = "toss", .loud = 0.4, .strength = 0.016 } },
        { 600, { .thrown = true, .sound = "toss", .loud = 0.6, .strength = 0.6 } },
        { 601, { .thrown = true, .sound = "fling", .loud = 0.601, .strength = 0.601 } },
        { 2500, { .thrown = true, .sound = "fling", .loud = 1, .strength = 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Release::at(c.speed), c.want) << c.speed;
}

// The 75-point pet stands in the middle of a 1280 x 800 screen: its centre is (640, 400).
class DeskTouchTest : public test::DeskPetFixture {
protected:
    static constexpr double size = 75;
    static constexpr QPointF centre { 640, 400 };

    // Picks the pet up at its centre and carries it by (dx, dy) over `steps` frames of
    // 16 ms, the hand then resting for a while before it lets go.
    void carry(double dx, double dy, int steps = 10)
    {
        DeskPet& pet = *m_pet;
        const QPointF from(pet.roam().x() + size / 2, pet.roam().y() + size / 2);
        pet.panStart(from, m_stamp);
        for (int i = 1; i <= steps; ++i) {
            frame();
            pet.panUpdate(from + QPointF(dx, dy) * i / steps, m_stamp);
        }
        for (int i = 0; i < 20; ++i)
            frame();
        pet.panEnd();
    }
    void frame()
    {
        m_timers.advance(16);
        m_stamp += 16;
        m_pet->step();
    }

    std::int64_t m_stamp = 5000;
};

TEST_F(DeskTouchTest, APickUpACarryAThrowABounceAndALanding)
{
    DeskPet& pet = startPet();
    const int draws = m_random.draws();
    pet.panStart(centre, m_stamp);
    EXPECT_TRUE(pet.touch().isHeld());
    EXPECT_FALSE(pet.wander().isWanderArmed()) << "a held pet makes no plans";
    EXPECT_EQ(pet.pace(), Pace::ticker);

    // Carried left 20 points a frame, the pet keeps the grab point under the hand.
    for (int i = 1; i <= 12; ++i) {
        frame();
        pet.panUpdate(centre - QPointF(20 * i, 0), m_stamp);
        EXPECT_DOUBLE_EQ(pet.roam().x(), 602.5 - 20 * i);
    }
    EXPECT_NEAR(pet.touch().dragVx(), -1250, 40);
    EXPECT_EQ(pet.touch().dragVy(), 0);

    // Let go at speed, it flies on, hits the left wall, marks it and recoils.
    pet.panEnd();
    EXPECT_FALSE(pet.touch().isHeld());
    EXPECT_EQ(pet.roam().motion(), RoamMotion::fling);
    double wall = 1e9;
    double recoil = 0;
    bool marked = false;
    for (int i = 0; i < 400 && pet.roam().motion() == RoamMotion::fling; ++i) {
        frame();
        wall = std::min(wall, pet.roam().x());
        recoil = std::max(recoil, pet.carry().impact());
        marked = marked || !pet.marks().empty();
    }
    EXPECT_TRUE(marked);
    EXPECT_GT(recoil, 0.3);
    EXPECT_LE(wall, pet.roam().walls().l + 1);

    // It bounced back and landed: at rest, its place stored and told, the next wander planned.
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    EXPECT_GT(pet.roam().x(), wall + size);
    EXPECT_EQ(m_prefs.store().getDouble(deskKey::x), pet.roam().x());
    EXPECT_TRUE(pet.wander().isWanderArmed());
    frame();
    EXPECT_EQ(pet.pace(), Pace::awake);
    ASSERT_FALSE(hotRects().empty());
    test::spinEvents(20);
    EXPECT_NEAR(hotRects().back().x, pet.roam().x(), 1);
    EXPECT_EQ(m_random.draws(), draws) << "a throw takes no chances";
}

TEST_F(DeskTouchTest, ARubBecomesAStrokeThatNeverMovesThePet)
{
    DeskPet& pet = startPet();
    pet.panStart(centre, m_stamp);
    // The first stroke drags; from the first reversal on the pet stays; the second makes a stroke.
    const struct {
        double dx;
        double x;
        bool stroking;
    } steps[] = { { 10, 612.5, false }, { 0, 612.5, false }, { 10, 612.5, true }, { -30, 612.5, true }, { 40, 612.5, true } };
    for (const auto& step : steps) {
        frame();
        pet.panUpdate(centre + QPointF(step.dx, 0), m_stamp);
        EXPECT_EQ(pet.roam().x(), step.x) << step.dx;
        EXPECT_EQ(pet.touch().isStroking(), step.stroking) << step.dx;
    }
    EXPECT_EQ(pet.pace(), Pace::awake) << "a stroked pet is held still";
    pet.panEnd();
    EXPECT_FALSE(pet.touch().isStroking());
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest) << "a stroke is never a throw";
    EXPECT_TRUE(pet.habits().spots.entries().empty()) << "nor a put-down";
    EXPECT_TRUE(pet.wander().isWanderArmed());
}

// A crash soon after must find the pet where it was put down, not where it last rested.
TEST_F(DeskTouchTest, APutDownKeepsThePlaceAtOnce)
{
    DeskPet& pet = startPet();
    carry(300, -100, 30);
    ASSERT_EQ(pet.roam().motion(), RoamMotion::rest);
    EXPECT_EQ(m_prefs.store().getDouble(deskKey::x), pet.roam().x());
    EXPECT_EQ(m_prefs.store().getDouble(deskKey::y), pet.roam().y());
}

TEST_F(DeskTouchTest, PutDownsTeachThePlaces)
{
    DeskPet& pet = startPet();
    const DeskPoint start { pet.roam().x(), pet.roam().y() };
    carry(0.49 * size, 0);
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest) << "a slow release is no throw";
    EXPECT_TRUE(pet.habits().spots.entries().empty()) << "less than half a size away is where it was";

    // The pet walks somewhere by itself and is carried two sizes away a minute later.
    pet.wander().cancelWander();
    pet.roam().travelTo(start.x + 200, start.y, Route::line);
    while (pet.roam().motion() != RoamMotion::rest)
        frame();
    const DeskPoint own { pet.roam().x(), pet.roam().y() };
    pet.wander().cancelWander();
    m_timers.advance(60'000);
    carry(0, 2 * size);
    ASSERT_EQ(pet.habits().spots.entries().size(), 2u);
    EXPECT_EQ(pet.habits().spots.entries()[0].weight, 1) << "placed where it was put down";
    EXPECT_EQ(pet.habits().spots.entries()[1].weight, -1) << "shooed from its own place";
    EXPECT_EQ(pet.habits().spots.entries()[1].x, own.x);
    EXPECT_EQ(m_prefs.store().getText(deskKey::spots), pet.habits().spots.encode());

    // Picked up two minutes after it came to rest by its own, only the new place counts.
    pet.wander().cancelWander();
    pet.roam().travelTo(own.x - 300, own.y, Route::line);
    while (pet.roam().motion() != RoamMotion::rest)
        frame();
    pet.wander().cancelWander();
    m_timers.advance(120'000);
    carry(0, -2 * size);
    ASSERT_EQ(pet.habits().spots.entries().size(), 3u);
    EXPECT_EQ(pet.habits().spots.entries()[2].weight, 1);
}

}
}
