#include "toolkit/pool_painting.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <stdexcept>

namespace pemmo {
namespace {

TEST(PoolPainting, PaintsAnAreaOnOnePoolThread)
{
    PoolPainting painting;
    bool onPoolThread = false;
    const QRect area(100, 50, 40, 30);
    const QImage& picture = painting.paint(area, 1.0, [&](QPainter& painter) {
        onPoolThread = QThreadPool::globalInstance()->contains(QThread::currentThread());
        // Points of the area land on the picture; what lies outside it is clipped.
        painter.fillRect(QRect(110, 60, 10, 10), Qt::red);
        painter.fillRect(QRect(0, 0, 100, 50), Qt::blue);
    });
    EXPECT_TRUE(onPoolThread) << "the raster engine then blends on this thread alone";
    EXPECT_EQ(picture.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(5, 5).alpha(), 0);

    // A smaller area later reuses the picture and clears what it paints on.
    const QImage& again = painting.paint(QRect(0, 0, 20, 20), 1.0, [](QPainter&) {});
    EXPECT_GE(again.width(), 40);
    EXPECT_EQ(again.pixelColor(15, 15).alpha(), 0);

    // Doubled pixels for a high-density screen.
    const QImage& sharp = painting.paint(QRect(0, 0, 10, 10), 2.0, [](QPainter& painter) {
        painter.fillRect(QRect(5, 5, 5, 5), Qt::green);
    });
    EXPECT_EQ(sharp.pixelColor(12, 12), QColor(Qt::green));
    EXPECT_EQ(sharp.pixelColor(8, 8).alpha(), 0);
}

TEST(PoolPainting, AFailureReachesTheCaller)
{
    EXPECT_THROW(PoolPainting::runOnPoolThread([] { throw std::runtime_error("no paint"); }), std::runtime_error);
    int ran = 0;
    PoolPainting::runOnPoolThread([&] { PoolPainting::runOnPoolThread([&] { ++ran; }); });
    EXPECT_EQ(ran, 1) << "from a pool thread it runs in place";
}

}
}
