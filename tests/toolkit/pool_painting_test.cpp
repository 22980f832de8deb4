#include "toolkit/pool_painting.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <set>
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

// An area growing a little each frame, as speed lines lengthen behind a travelling pet, makes a
// new picture now and then, not every frame.
TEST(PoolPainting, AGrowingAreaMakesAFewPictures)
{
    PoolPainting painting;
    const QImage* picture = &painting.paint(QRect(0, 0, 100, 100), 1.0, [](QPainter&) {});
    const uchar* bits = picture->constBits();
    int made = 0;
    for (int grown = 1; grown <= 100; ++grown) {
        picture = &painting.paint(QRect(0, 0, 100 + 2 * grown, 100 + grown), 1.0, [](QPainter&) {});
        made += picture->constBits() != bits;
        bits = picture->constBits();
    }
    EXPECT_LE(made, 5) << "of 100 frames";
    EXPECT_GE(picture->width(), 300);
    EXPECT_GE(picture->height(), 200);
}

// Each paint lands on the same pool thread, whatever else the pool runs between them: a
// thread's own caches (Qt keeps fonts per thread) then serve every frame.
TEST(PoolPainting, EveryPaintLandsOnTheSameThread)
{
    PoolPainting painting;
    std::set<QThread*> threads;
    for (int i = 0; i < 20; ++i) {
        (void)painting.paint(QRect(0, 0, 8, 8), 1.0, [&](QPainter&) { threads.insert(QThread::currentThread()); });
        QThreadPool::globalInstance()->start([] { QThread::usleep(200); });
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(*threads.begin()));
    EXPECT_THROW((void)painting.paint(QRect(0, 0, 8, 8), 1.0, [](QPainter&) { throw std::runtime_error("no paint"); }),
        std::runtime_error);
}

// With the pool cut to the threads a painting needs, a picture the raster engine converts
// in parts on the pool still finishes while the painting keeps its thread.
TEST(PoolPainting, APoolOfItsOwnThreadsServesConversionsBesideAPainting)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wasMax = pool->maxThreadCount();
    pool->setMaxThreadCount(PoolPainting::poolThreads);
    PoolPainting painting;
    (void)painting.paint(QRect(0, 0, 8, 8), 1.0, [](QPainter&) {});
    QImage large(1024, 1024, QImage::Format_ARGB32);
    large.fill(QColor(10, 20, 30, 128));
    const QImage converted = large.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(converted.pixelColor(512, 512).alpha(), 128);
    pool->setMaxThreadCount(wasMax);
}

// A face of a runaway size gave areas whose device pixels overflowed an int.
TEST(PoolPainting, DevicePixelsOfAnyAreaFitAnInt)
{
    struct Case {
        QRect area;
        double ratio;
        QRect covers; // lies within the answer
    };
    const Case cases[] = {
        { QRect(0, 0, 2'000'000'000, 2'000'000'000), 2.0, QRect(0, 0, 1 << 28, 1 << 28) },
        { QRect(-2'000'000'000, -2'000'000'000, 2'100'000'000, 2'100'000'000), 4.0, QRect(-(1 << 28), -(1 << 28), 1 << 28, 1 << 28) },
    };
    for (const Case& c : cases) {
        const QRect pixels = PoolPainting::devicePixels(c.area, c.ratio);
        EXPECT_TRUE(pixels.contains(c.covers)) << c.area.x() << " " << c.area.width() << " x" << c.ratio;
        EXPECT_GT(pixels.width(), 0);
    }
    EXPECT_EQ(PoolPainting::devicePixels(QRect(10, 20, 30, 40), 1.5), QRect(15, 30, 45, 60));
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
