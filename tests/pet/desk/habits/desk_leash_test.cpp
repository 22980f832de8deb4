#include "pet/desk/desk_pet.h"

#include "pet/face/eyes_model.h"
#include "tests/support/desk_pet_fixture.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The screen is 1280 x 800: the default peg on its right edge stands at (1266, 400).
constexpr QPointF rightPeg(1266, 400);

using DeskLeashTest = test::DeskPetFixture;

TEST_F(DeskLeashTest, OnTheLeashThePetIsIntroducedLooksDownAndTugs)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    pet.roam().put(900, 350);
    pet.leash().setLeash(true);
    ASSERT_TRUE(pet.roam().isLeashed());
    EXPECT_EQ(pet.roam().leash().peg, (DeskPoint { 1266, 400 }));
    EXPECT_EQ(pet.roam().leash().pegArea, 0);
    EXPECT_DOUBLE_EQ(pet.roam().leash().length, 0.55 * 800);
    EXPECT_EQ(m_prefs.store().getBool(deskKey::leash), true);

    // Cold about the leash, the pet looks down.
    runFrames(16);
    EXPECT_DOUBLE_EQ(pet.model().drive().pose[Channel::gazeY], 0.55);
    EXPECT_GT(pet.model().drive().gazeWeight(), 0.59);

    runFrames(700 - 16);
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::sadDroop);
    runFrames(1400);
    EXPECT_TRUE(pet.model().saying()) << "a leash line 1.4 s into the intro";
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    runFrames(1600);
    EXPECT_EQ(pet.roam().motion(), RoamMotion::travel) << "from 3 s in it walks to the end of the leash";
    bool flung = false;
    for (int i = 0; i < 300 && !flung; ++i) {
        runFrames(16);
        flung = pet.roam().motion() == RoamMotion::fling;
    }
    EXPECT_TRUE(flung) << "and pulls at it";
    for (int i = 0; i < 60; ++i) {
        runFrames(16);
        EXPECT_LE(pet.roam().tension(), 1.3 + 1e-9);
    }
    EXPECT_GT(pet.carry().pull(), 0) << "the body leans into the taut leash";
}

TEST_F(DeskLeashTest, TheRopeAndPegAreDrawnOnlyOnTheLeash)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    pet.roam().put(1000, 350);
    const QRgb pegBody = qRgb(0x2F, 0x34, 0x3C);
    EXPECT_NE(painted().pixel(rightPeg.toPoint()), pegBody);

    pet.leash().setLeash(true);
    runFrames(200);
    QImage drawn = painted();
    EXPECT_EQ(drawn.pixel(rightPeg.toPoint()), pegBody);
    // The rope runs from the peg toward the pet, red against this pet.
    int ropePixels = 0;
    for (int x = 1100; x < 1250; ++x) {
        for (int y = 300; y < 500; ++y) {
            const QColor c = drawn.pixelColor(x, y);
            ropePixels += c.alpha() == 255 && c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    }
    EXPECT_GT(ropePixels, 50);

    // Once the intro's tugs are over and the pet stays still, its rope falls asleep.
    runFrames(12'000);
    pet.wander().cancelWander();
    runFrames(4000);
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    EXPECT_TRUE(pet.leash().rope().asleep());

    pet.leash().setLeash(false);
    EXPECT_FALSE(pet.roam().isLeashed());
    EXPECT_FALSE(m_prefs.store().getInt(deskKey::leashSince).has_value());
    EXPECT_NE(painted().pixel(rightPeg.toPoint()), pegBody);
}

TEST_F(DeskLeashTest, ANewPegReelsThePetInAndTheSettingsComeBack)
{
    {
        DeskPet& pet = startPet();
        pet.wander().cancelWander();
        pet.roam().put(900, 350);
        pet.leash().setLeash(true);
        pet.leash().setLength(0.35);
        pet.leash().setAnchor("left");
        EXPECT_EQ(pet.roam().leash().peg, (DeskPoint { 14, 400 }));
        EXPECT_TRUE(pet.roam().leash().reeling) << "the new peg leaves the pet beyond its leash";
        for (int i = 0; i < 300 && pet.roam().leash().reeling; ++i)
            runFrames(16);
        EXPECT_FALSE(pet.roam().leash().reeling);
        EXPECT_NEAR(pet.roam().tension(), 0.95, 1e-6);
        m_pet.reset();
    }
    DeskPet& pet = startPet();
    EXPECT_TRUE(pet.leash().isOn());
    EXPECT_EQ(pet.leash().anchor(), "left");
    EXPECT_DOUBLE_EQ(pet.leash().length(), 0.35);
    EXPECT_EQ(pet.leash().sinceMs(), m_prefs.store().getInt(deskKey::leashSince));
    EXPECT_EQ(pet.roam().leash().peg, (DeskPoint { 14, 400 }));
}


// A start time the pet cannot have had (ahead of now, beyond any stored time, negative)
// counts as missing: the leash starts now, so the pet warms to it as it would to a new one.
TEST_F(DeskLeashTest, AStoredLeashTimeAheadOfNowStartsTheLeashNow)
{
    const std::int64_t now = m_clock.nowMs();
    for (const std::int64_t stored : { now + 86'400'000, std::int64_t { 40'000'000'000'000 }, std::int64_t { -5 } }) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(m_prefs.store().put(deskKey::leash, true));
        ASSERT_TRUE(m_prefs.store().put(deskKey::leashSince, stored));
        DeskPet& pet = startPet();
        EXPECT_EQ(pet.leash().sinceMs(), m_clock.nowMs());
        EXPECT_EQ(m_prefs.store().getInt(deskKey::leashSince), m_clock.nowMs());
        // Eight minutes on, the pet is used to its leash.
        m_timers.advance(8 * 60'000);
        EXPECT_DOUBLE_EQ(pet.leash().warmth(), 1);
        m_pet.reset();
    }
}

}
}
