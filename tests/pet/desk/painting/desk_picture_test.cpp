#include "pet/desk/painting/desk_picture.h"

#include "tests/support/fake_clock.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace pemmo {
namespace {

// Pages of memory the process has touched for the first time so far.
long pagesTouched()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

auto square(QRectF at, QColor colour = Qt::red)
{
    return [at, colour](QPainter& painter) { painter.fillRect(at, colour); };
}

TEST(DeskPicture, ShowsOnlyThePixelsThatChanged)
{
    DeskPicture picture;
    EXPECT_TRUE(picture.setView(QSize(200, 100), 1.0));
    EXPECT_FALSE(picture.setView(QSize(200, 100), 1.0));

    // The asked area is painted; what stays transparent is no change.
    EXPECT_EQ(picture.paint(QRect(0, 0, 200, 100), square(QRectF(10, 20, 30, 40))), QRect(10, 20, 30, 40));
    EXPECT_EQ(picture.paint(QRect(0, 0, 200, 100), square(QRectF(10, 20, 30, 40))), QRect());
    // A move changes where it was and where it is; one pixel of colour is a change too.
    EXPECT_EQ(picture.paint(QRect(0, 0, 100, 100), square(QRectF(15, 20, 30, 40))), QRect(10, 20, 35, 40));
    EXPECT_EQ(picture.paint(QRect(0, 0, 100, 100), [](QPainter& painter) {
        square(QRectF(15, 20, 30, 40))(painter);
        painter.fillRect(QRectF(44, 59, 1, 1), Qt::blue);
    }),
        QRect(44, 59, 1, 1));
    // Only the asked area is painted anew: the square beyond it stays.
    EXPECT_EQ(picture.paint(QRect(0, 0, 20, 100), [](QPainter&) {}), QRect(15, 20, 5, 40));
    EXPECT_EQ(picture.window().pixelColor(30, 30), QColor(Qt::red));

    const QRegion covered = picture.covered();
    EXPECT_EQ(covered.boundingRect(), QRect(20, 20, 25, 40));

    QImage window(200, 100, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    {
        QPainter painter(&window);
        picture.show(painter, QRect(0, 0, 200, 100));
    }
    EXPECT_EQ(window.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(window.pixelColor(17, 30).alpha(), 0);
}

// A repaint of the whole window finds what repaints of areas drew since the last whole one.
TEST(DeskPicture, AWholeRepaintSeesWhatAreaRepaintsDrew)
{
    DeskPicture picture;
    picture.setView(QSize(200, 100), 1.0);
    EXPECT_EQ(picture.paint(QRect(0, 0, 200, 100), square(QRectF(10, 10, 10, 10))), QRect(10, 10, 10, 10));
    EXPECT_EQ(picture.paint(QRect(150, 50, 50, 50), square(QRectF(160, 60, 10, 10), Qt::blue)), QRect(160, 60, 10, 10));
    EXPECT_EQ(picture.paint(QRect(0, 0, 200, 100), square(QRectF(10, 10, 10, 10))), QRect(160, 60, 10, 10));
    EXPECT_EQ(picture.window().pixelColor(165, 65).alpha(), 0);
}

TEST(DeskPicture, TheCoveredAreaFollowsTheChangedPixelsAlone)
{
    DeskPicture picture;
    picture.setView(QSize(200, 100), 1.0);
    picture.paint(QRect(0, 0, 200, 100), square(QRectF(10, 20, 30, 40)));
    EXPECT_EQ(picture.covered(), QRegion(10, 20, 30, 40));
    // A faint change inside and a faint pixel beside cross no half: the answer stays.
    picture.paint(QRect(0, 0, 200, 100), [](QPainter& painter) {
        square(QRectF(10, 20, 30, 40))(painter);
        painter.fillRect(QRectF(20, 30, 2, 2), QColor(0, 0, 255, 200));
        painter.fillRect(QRectF(60, 30, 2, 2), QColor(0, 0, 255, 100));
    });
    EXPECT_EQ(picture.covered(), QRegion(10, 20, 30, 40));
    // Moved: where it left is bare, where it came is covered; a second square counts too.
    picture.paint(QRect(0, 0, 200, 100), [](QPainter& painter) {
        square(QRectF(12, 20, 30, 40))(painter);
        square(QRectF(100, 10, 5, 5))(painter);
    });
    EXPECT_EQ(picture.covered(), QRegion(12, 20, 30, 40) | QRegion(100, 10, 5, 5));
    EXPECT_EQ(picture.covered(), QRegion(12, 20, 30, 40) | QRegion(100, 10, 5, 5));
}

// Only the part of the window where something is drawn is kept, and it follows the drawing
// across the window: the window shows what painting the whole of it would.
TEST(DeskPicture, KeepsOnlyTheDrawnPartOfTheWindow)
{
    DeskPicture picture;
    picture.setView(QSize(1000, 800), 1.0);
    const auto whole = [](QRectF square) {
        QImage window(1000, 800, QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        QPainter painter(&window);
        painter.fillRect(square, Qt::red);
        return window;
    };
    // The whole window is asked for; the scene says where it draws.
    EXPECT_EQ(picture.paint(QRect(0, 0, 1000, 800), square(QRectF(100, 100, 40, 40)), QRect(95, 95, 50, 50)),
        QRect(100, 100, 40, 40));
    EXPECT_TRUE(picture.extent().contains(QRect(100, 100, 40, 40)));
    EXPECT_LT(picture.extent().width() * picture.extent().height(), 1000 * 800 / 20);
    EXPECT_EQ(picture.picture().size(), picture.extent().size());
    EXPECT_EQ(picture.window(), whole(QRectF(100, 100, 40, 40)));

    // Step by step to the far corner, each repaint holding where it was and where it goes.
    // Once it has the size of the moving square and its room, the kept picture moves along
    // without a new one.
    QRectF at(100, 100, 40, 40);
    const uchar* kept = nullptr;
    for (int step = 0; step < 40; ++step) {
        const QRectF next = at.translated(20, 15);
        const QRect area = (at | next).toAlignedRect();
        EXPECT_EQ(picture.paint(area, square(next), next.toAlignedRect()), area);
        at = next;
        if (step == 1)
            kept = picture.picture().constBits();
    }
    EXPECT_EQ(picture.picture().constBits(), kept);
    EXPECT_EQ(picture.window(), whole(at));
    EXPECT_TRUE(picture.extent().contains(at.toAlignedRect()));
    EXPECT_FALSE(picture.extent().contains(QRect(100, 100, 40, 40))) << "the kept part did not follow";
    EXPECT_EQ(picture.covered(), QRegion(at.toAlignedRect()));

    // A jump across the window, and an area repaint beyond the kept part.
    EXPECT_EQ(picture.paint(QRect(0, 0, 1000, 800), square(QRectF(10, 700, 20, 20)), QRect(10, 700, 20, 20)),
        (at.toAlignedRect() | QRect(10, 700, 20, 20)));
    EXPECT_LT(picture.extent().width() * picture.extent().height(), 1000 * 800 / 20) << "the kept part spans the jump";
    EXPECT_EQ(picture.paint(QRect(900, 10, 50, 50), square(QRectF(910, 20, 10, 10)), QRect(910, 20, 10, 10)),
        QRect(910, 20, 10, 10));
    QImage both = whole(QRectF(10, 700, 20, 20));
    QPainter(&both).fillRect(QRectF(910, 20, 10, 10), Qt::red);
    EXPECT_EQ(picture.window(), both);
    EXPECT_EQ(picture.covered(), QRegion(10, 700, 20, 20) | QRegion(910, 20, 10, 10));
}

// A speech bubble or speed lines beside a walking pet come and go every few steps: the
// picture grows once for them and keeps that room, until it has not been needed for a while.
TEST(DeskPicture, ABubbleOrTracesComingAndGoingAllocateNothing)
{
    test::FakeClock clock;
    DeskPicture picture(clock);
    picture.setView(QSize(1000, 800), 1.0);
    const auto scene = [](QRectF pet, int beside) {
        return [pet, beside](QPainter& painter) {
            painter.fillRect(pet, Qt::red);
            if (beside == 1)
                painter.fillRect(QRectF(pet.left() - 60, pet.top() - 70, 160, 60), Qt::white);
            if (beside == 2)
                painter.fillRect(QRectF(pet.left() - 150, pet.top() + 10, 150, 20), Qt::blue);
        };
    };
    const auto reachOf = [](QRectF pet, int beside) {
        QRectF reach = pet;
        if (beside == 1)
            reach |= QRectF(pet.left() - 60, pet.top() - 70, 160, 60);
        if (beside == 2)
            reach |= QRectF(pet.left() - 150, pet.top() + 10, 150, 20);
        return reach.toAlignedRect();
    };
    QRectF at(300, 300, 40, 40);
    int shown = 0;
    picture.paint(QRect(0, 0, 1000, 800), scene(at, shown), reachOf(at, shown));
    const uchar* kept = nullptr;
    // A bubble, nothing, speed lines, nothing, each for a few steps of a walk.
    for (int step = 0; step < 48; ++step) {
        const QRectF next = at.translated(3, step % 16 < 8 ? 1 : -1);
        const int beside = (step / 3) % 4 == 0 ? 1 : (step / 3) % 4 == 2 ? 2 : 0;
        const QRect area = reachOf(at, shown) | reachOf(next, beside);
        picture.paint(area, scene(next, beside), reachOf(next, beside));
        at = next;
        shown = beside;
        clock.advance(100);
        if (step == 9)
            kept = picture.picture().constBits();
    }
    EXPECT_EQ(picture.picture().constBits(), kept) << "a new picture for a bubble or traces";
    QImage whole(1000, 800, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        scene(at, shown)(painter);
    }
    EXPECT_EQ(picture.window(), whole);

    // The pet alone for long enough: the room is given back.
    const QSize roomy = picture.picture().size();
    for (int step = 0; step < 4; ++step) {
        const QRectF next = at.translated(1, 0);
        picture.paint(reachOf(at, shown) | next.toAlignedRect(), scene(next, 0), next.toAlignedRect());
        at = next;
        shown = 0;
        clock.advance(DeskPicture::shrinkAfterMs / 2);
    }
    EXPECT_LT(picture.picture().width() * picture.picture().height(), roomy.width() * roomy.height() / 2);
    EXPECT_TRUE(picture.extent().contains(at.toAlignedRect()));
    whole.fill(Qt::transparent);
    QPainter(&whole).fillRect(at, Qt::red);
    EXPECT_EQ(picture.window(), whole);
}

// On a large screen the kept picture may grow to most of the window while only a pet in a
// corner of it is drawn: making it room, and moving what is drawn within it, touch the
// memory of the drawing's own rows and not the whole picture's.
TEST(DeskPicture, RoomForADrawingCostsOnlyTheMemoryItDraws)
{
    DeskPicture picture;
    picture.setView(QSize(8000, 6000), 1.0);
    const QRectF first(0, 0, 50, 50);
    picture.paint(first.toAlignedRect(), square(first), first.toAlignedRect());
    // Far from the first: the kept picture spans both, some 4600 x 3800 pixels.
    const QRectF far(3000, 2200, 50, 50);
    long before = pagesTouched();
    picture.paint(far.toAlignedRect(), square(far), far.toAlignedRect());
    const long grown = pagesTouched() - before;
    const QSize size = picture.picture().size();
    const long pages = static_cast<long>(size.width()) * size.height() * 4 / 4096;
    ASSERT_GT(pages, 10'000);
    EXPECT_LT(grown, pages / 20) << "a new picture of " << pages << " pages";

    // The first one cleared by a whole repaint; then the drawing moves beyond the kept part,
    // which follows it.
    picture.paint(QRect(0, 0, 8000, 6000), square(far), far.toAlignedRect());
    const QRectF moved = far.translated(1600, 0);
    ASSERT_FALSE(picture.extent().contains(moved.toAlignedRect()));
    before = pagesTouched();
    picture.paint((far | moved).toAlignedRect(), square(moved), moved.toAlignedRect());
    const long shifted = pagesTouched() - before;
    EXPECT_EQ(picture.picture().size(), size) << "the kept part did not move";
    EXPECT_LT(shifted, pages / 20) << "the kept part moved";
    // All else is clear, where the drawing was too.
    EXPECT_EQ(picture.covered(), QRegion(moved.toAlignedRect()));
    const QPoint was = far.toAlignedRect().center() - picture.extent().topLeft();
    EXPECT_EQ(picture.picture().pixelColor(was).alpha(), 0);
}

TEST(DeskPicture, KeepsDevicePixelsAndAnswersInPoints)
{
    DeskPicture picture;
    picture.setView(QSize(100, 50), 2.0);
    EXPECT_EQ(picture.window().size(), QSize(200, 100));
    // Half a point is one device pixel: the change, in points, is rounded outwards.
    EXPECT_EQ(picture.paint(QRect(0, 0, 100, 50), square(QRectF(10.5, 10, 5, 5))), QRect(10, 10, 6, 5));
    EXPECT_EQ(picture.covered().boundingRect(), QRect(21, 20, 10, 10));
    // A new ratio starts over.
    EXPECT_TRUE(picture.setView(QSize(100, 50), 1.0));
    EXPECT_EQ(picture.window().pixelColor(12, 12).alpha(), 0);
}

}
}
