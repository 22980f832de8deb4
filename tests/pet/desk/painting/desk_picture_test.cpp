#include "pet/desk/painting/desk_picture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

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
    EXPECT_EQ(picture.picture().pixelColor(30, 30), QColor(Qt::red));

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
    EXPECT_EQ(picture.picture().pixelColor(165, 65).alpha(), 0);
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

TEST(DeskPicture, KeepsDevicePixelsAndAnswersInPoints)
{
    DeskPicture picture;
    picture.setView(QSize(100, 50), 2.0);
    EXPECT_EQ(picture.picture().size(), QSize(200, 100));
    // Half a point is one device pixel: the change, in points, is rounded outwards.
    EXPECT_EQ(picture.paint(QRect(0, 0, 100, 50), square(QRectF(10.5, 10, 5, 5))), QRect(10, 10, 6, 5));
    EXPECT_EQ(picture.covered().boundingRect(), QRect(21, 20, 10, 10));
    // A new ratio starts over.
    EXPECT_TRUE(picture.setView(QSize(100, 50), 1.0));
    EXPECT_EQ(picture.picture().pixelColor(12, 12).alpha(), 0);
}

}
}
