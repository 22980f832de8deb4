#include "toolkit/inked_bounds.h"

#include <gtest/gtest.h>

#include <random>

namespace pemmo {
namespace {

// Every pixel read, as a reference.
std::optional<QRect> everyPixel(const QImage& image, int faintest)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > faintest)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds.isEmpty() ? std::nullopt : std::optional(bounds);
}

// A few specks and blots anywhere, of any alpha; sometimes none. Pictures wide enough to be
// read many pixels at once, and unpremultiplied ones whose clear pixels keep a colour.
TEST(InkedBounds, FindsTheSameBoundsAsReadingEveryPixel)
{
    std::mt19937 random(7);
    for (int round = 0; round < 600; ++round) {
        const bool premultiplied = round % 2 == 0;
        QImage image(1 + static_cast<int>(random() % 100), 1 + static_cast<int>(random() % 40),
            premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        image.fill(premultiplied ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 0));
        const int specks = static_cast<int>(random() % 5);
        for (int i = 0; i < specks; ++i) {
            const int alpha = static_cast<int>(random() % 256);
            const QRect blot(static_cast<int>(random() % image.width()), static_cast<int>(random() % image.height()),
                1 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 6));
            for (const QPoint& at : { blot.topLeft(), blot.bottomRight(), blot.topRight(), blot.bottomLeft() }) {
                if (image.rect().contains(at))
                    image.setPixel(at, qRgba(0, 0, 0, alpha));
            }
        }
        for (const int faintest : { 0, 100 })
            EXPECT_EQ(inkedBounds(image, faintest), everyPixel(image, faintest)) << "round " << round;
    }
    EXPECT_EQ(inkedBounds(QImage()), std::nullopt);
}

}
}
