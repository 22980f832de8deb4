/*
 * Checks what the pet makes of cursor samples: its eyes turn to them, the time between them is
 * added to a heat map, and a quick wiggle nearby calls the pet over. Samples go in as desk notices
 * through mouse(), while the test moves the clock by hand, so each expected dwell and gap follows
 * from the advances made.
 */
#include "pet/desk/habits/desk_cursor.h"

#include "tests/support/desk_pet_fixture.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(DeskCursor, ASampleComesBackFreshAfterMoreThanASecondAndAHalf)
{
    // The limit itself is not fresh: a gap of 1200 ms gives false, 1201 ms gives true.
    const std::pair<std::int64_t, bool> cases[] = { { 0, false }, { 1200, false }, { 1201, true }, { 60'000, true } };
    for (const auto& [gap, fresh] : cases)
        EXPECT_EQ(DeskCursor::isFresh(10'000 + gap, 10'000), fresh) << gap;
}

class DeskCursorTest : public test::DeskPetFixture {
protected:
    void mouse(double x, double y)
    {
        EXPECT_EQ(tell(deskNotice::mouse, DeskPoint { x, y }.toValue()).kind, MethodReply::Kind::success);
    }
};

TEST_F(DeskCursorTest, TheEyesFollowTheCursorAndTheHeatMapFillsUp)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    mouse(850, 400);
    ASSERT_TRUE(pet.watch().cursor());
    m_timers.advance(16);
    pet.step();
    EXPECT_DOUBLE_EQ(pet.model().drive().pose[Channel::gazeX], 0.5);
    EXPECT_GE(pet.model().drive().gazeWeight(), 0.45);
    EXPECT_EQ(pet.watch().heat().cellsOf(0), nullptr) << "the first sample has no dwell yet";

    m_timers.advance(1500);
    mouse(850, 400);
    const Heat::Cells* cells = pet.watch().heat().cellsOf(0);
    ASSERT_NE(cells, nullptr);
    // The clock moved 16 ms before the step and 1500 ms after it, so 1516 ms lie between the two
    // samples.
    EXPECT_DOUBLE_EQ((*cells)[Heat::cellOf(850.0 / 1280, 400.0 / 800)], 1.516) << "the seconds since the first sample";
}

TEST_F(DeskCursorTest, AWiggleNearThePetInvitesItToPlay)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    // Play is granted, and the pet answers by coming to look.
    m_random.script({ 0, 0 });
    // The cursor turns round three times, 40 points each way, with 100 ms between samples.
    for (const double at : { 700, 740, 700, 740, 700 }) {
        m_timers.advance(100);
        mouse(at, 400);
    }
    EXPECT_EQ(pet.roam().motion(), RoamMotion::travel);
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::curious);
    // The target is the pet's left edge: 700 - 120 - 37.5 = 542.5, which puts its centre at 580,
    // 120 points from the cursor.
    EXPECT_EQ(pet.roam().travel().to.x, 700 - 1.6 * 75 - 37.5) << "it stops 1.6 sizes short, on its side";

    while (pet.roam().motion() != RoamMotion::rest) {
        m_timers.advance(16);
        pet.step();
    }
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::scanSuspicious);
    EXPECT_TRUE(pet.wander().isWanderArmed());

    // A second invitation within four minutes is not answered.
    const std::int64_t answered = m_clock.nowMs();
    pet.wander().cancelWander();
    for (const double at : { 600, 640, 600, 640, 600 }) {
        m_timers.advance(100);
        mouse(at, 400);
    }
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    // Only 500 ms have passed since the arrival; were the gap already over, a resting pet would
    // prove nothing.
    EXPECT_LT(m_clock.nowMs() - answered, DeskCursor::inviteGapMs);
}

}
}
