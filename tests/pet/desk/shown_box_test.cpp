#include "pet/desk/shown_box.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The box holds what is drawn with room around it, and moves along with the pet: a pet on
// its way stays where it is in the window.
TEST(ShownBox, HoldsTheDrawingAndMovesWithThePet)
{
    test::FakeClock clock(1000);
    ShownBox shown(clock);
    const QRect pet(100, 80, 80, 60);
    QPoint at = pet.topLeft();
    const QRect first = shown.fit(pet, at);
    EXPECT_TRUE(first.contains(pet.adjusted(-16, -16, 16, 16)));
    EXPECT_LT(first.width(), 2 * pet.width());

    // Travelling, whatever it draws moving with it: the box moves by as much.
    for (const QPoint by : { QPoint(3, 0), QPoint(0, -7), QPoint(-120, 40) }) {
        const QRect before = shown.box();
        at += by;
        EXPECT_EQ(shown.fit(pet.translated(at - pet.topLeft()), at), before.translated(by));
    }

    // Swaying where it stands, the pet leaves the box where it is.
    const QRect still = shown.box();
    EXPECT_EQ(shown.fit(pet.translated(at - pet.topLeft()).adjusted(-3, 0, 4, 2), at), still);
}

// What is drawn beyond the box slides it over or grows it at once, by half at least; once
// the drawing is far smaller again, the box shrinks after a while.
TEST(ShownBox, GrowsAtOnceAndShrinksLater)
{
    test::FakeClock clock(1000);
    ShownBox shown(clock);
    const QRect pet(100, 80, 80, 60);
    const QRect first = shown.fit(pet, pet.topLeft());

    // A trace to the right: the same size would not hold it with its room.
    const QRect traced = pet.united(QRect(180, 100, 160, 10));
    const QRect grown = shown.fit(traced, pet.topLeft());
    EXPECT_TRUE(grown.contains(traced));
    EXPECT_GE(grown.width(), first.width() * 3 / 2);

    // The trace is gone: the box stays for a while, then fits the pet again.
    EXPECT_EQ(shown.fit(pet, pet.topLeft()), grown);
    clock.advance(ShownBox::shrinkAfterMs - 1);
    EXPECT_EQ(shown.fit(pet, pet.topLeft()), grown);
    clock.advance(1);
    const QRect shrunk = shown.fit(pet, pet.topLeft());
    EXPECT_TRUE(shrunk.contains(pet));
    EXPECT_LT(shrunk.width(), grown.width());

    // A drawing the box's size holds, but elsewhere, slides the box over.
    const QRect aside = pet.translated(0, 30);
    const QRect slid = shown.fit(aside, pet.topLeft());
    EXPECT_EQ(slid.size(), shrunk.size());
    EXPECT_TRUE(slid.contains(aside));
}

}
}
