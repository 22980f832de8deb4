/*
 * Checks that clearPicture gives a fully transparent image which copies and paints like any other
 * QImage, and a null image when a side is zero.
 */
#include "toolkit/clear_picture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(ClearPicture, IsTransparentAndDrawsLikeAnyPicture)
{
    QImage picture = clearPicture(QSize(7, 5));
    ASSERT_EQ(picture.size(), QSize(7, 5));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    QImage expected(7, 5, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    EXPECT_EQ(picture, expected);

    // A copy keeps its pixels while the picture is drawn on, and outlives it.
    const QImage copy = picture;
    // The temporary painter ends with this statement, before the picture is read or replaced.
    QPainter(&picture).fillRect(QRect(2, 1, 3, 2), Qt::red);
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(picture.pixelColor(3, 2), QColor(Qt::red));
    picture = QImage();
    EXPECT_EQ(copy.pixelColor(3, 2).alpha(), 0);

    EXPECT_TRUE(clearPicture(QSize(0, 4)).isNull());
}

}
}
