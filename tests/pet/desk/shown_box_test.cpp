#include "pet/desk/shown_box.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A stage far larger than anything drawn here, device pixels.
constexpr QRect stage(-4000, -4000, 8000, 8000);

// The box holds what is drawn with room around it, and moves along with the pet: a pet on
// its way stays where it is in the window.
TEST(ShownBox, HoldsTheDrawingAndMovesWithThePet)
{
    test::FakeClock clock(1000);
    ShownBox shown(clock);
    const QRect pet(100, 80, 80, 60);
    QPoint at = pet.topLeft();
    const QRect first = shown.fit(pet, at, stage);
    EXPECT_TRUE(first.contains(pet.adjusted(-16, -16, 16, 16)));
    EXPECT_LT(first.width(), 2 * pet.width());

    // Travelling, whatever it draws moving with it: the box moves by as much.
    for (const QPoint by : { QPoint(3, 0), QPoint(0, -7), QPoint(-120, 40) }) {
        const QRect before = shown.box();
        at += by;
        EXPECT_EQ(shown.fit(pet.translated(at - pet.topLeft()), at, stage), before.translated(by));
    }

    // Swaying where it stands, the pet leaves the box where it is.
    const QRect still = shown.box();
    EXPECT_EQ(shown.fit(pet.translated(at - pet.topLeft()).adjusted(-3, 0, 4, 2), at, stage), still);
}

// What is drawn beyond the box slides it over or grows it at once, by half at least; once
// the drawing is far smaller again, the box shrinks after a while.
TEST(ShownBox, GrowsAtOnceAndShrinksLater)
{
    test::FakeClock clock(1000);
    ShownBox shown(clock);
    const QRect pet(100, 80, 80, 60);
    const QRect first = shown.fit(pet, pet.topLeft(), stage);

    // A trace to the right: the same size would not hold it with its room.
    const QRect traced = pet.united(QRect(180, 100, 160, 10));
    const QRect grown = shown.fit(traced, pet.topLeft(), stage);
    EXPECT_TRUE(grown.contains(traced));
    EXPECT_GE(grown.width(), first.width() * 3 / 2);

    // The trace is gone: the box stays for a while, then fits the pet again.
    EXPECT_EQ(shown.fit(pet, pet.topLeft(), stage), grown);
    clock.advance(ShownBox::shrinkAfterMs - 1);
    EXPECT_EQ(shown.fit(pet, pet.topLeft(), stage), grown);
    clock.advance(1);
    const QRect shrunk = shown.fit(pet, pet.topLeft(), stage);
    EXPECT_TRUE(shrunk.contains(pet));
    EXPECT_LT(shrunk.width(), grown.width());

    // A drawing the box's size holds, but elsewhere, slides the box over.
    const QRect aside = pet.translated(0, 30);
    const QRect slid = shown.fit(aside, pet.topLeft(), stage);
    EXPECT_EQ(slid.size(), shrunk.size());
    EXPECT_TRUE(slid.contains(aside));
}

// A pet thrown into the stage's corner draws its traces far beyond it: the box holds what of
// them shows on the stage, and grows no larger than the stage nor past it, however it was
// placed before.
TEST(ShownBox, NeverReachesPastTheStage)
{
    test::FakeClock clock(1000);
    ShownBox shown(clock);
    const QRect small(0, 0, 400, 300);
    QRect pet(150, 120, 80, 60);
    shown.fit(pet, pet.topLeft(), small);
    // Flung up and to the left, until it lies partly past the stage's corner.
    for (int move = 0; move < 4; ++move) {
        const QRect traces = pet.united(QRect(pet.center(), QSize(900, 500)));
        pet.translate(-50, -35);
        const QRect& box = shown.fit(pet.united(traces), pet.topLeft(), small);
        EXPECT_TRUE(small.contains(box)) << "the box reaches past the stage";
        EXPECT_TRUE(box.contains(pet & small)) << "the box leaves out what shows of the pet";
    }
    // Far beyond the stage, nothing of it shows; the box stays on the stage all the same.
    pet.moveTo(-500, -400);
    EXPECT_TRUE(small.contains(shown.fit(pet, pet.topLeft(), small)));
}

}
}
