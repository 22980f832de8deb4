/*
 * Checks how a drawing becomes a menu picture: one with nothing visible gives none, and others are
 * cropped to their visible part, scaled to fit 44 by 44 pixels and centred.
 */
#include "pet/desk/menus/menu_face.h"

#include "pet/settings/eye_config.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(MenuFace, TheDrawingIsCroppedAndFittedInto44Pixels)
{
    QImage drawn(256, 256, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    EXPECT_EQ(menu_face::fitted(drawn), std::nullopt);
    drawn.fill(QColor(0, 0, 0, 8));
    EXPECT_EQ(menu_face::fitted(drawn), std::nullopt) << "alpha 8 counts as empty";

    drawn.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so it has finished with the image
    // before fitted reads it.
    QPainter(&drawn).fillRect(QRect(30, 100, 100, 50), Qt::red);
    const std::optional<QImage> face = menu_face::fitted(drawn);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->size(), QSize(44, 44));
    // 100 x 50 becomes 44 x 22, 11 pixels from the top.
    EXPECT_EQ(face->pixelColor(22, 10).alpha(), 0);
    // The red band covers rows 11 to 32.
    EXPECT_EQ(face->pixelColor(22, 12), QColor(Qt::red));
    EXPECT_EQ(face->pixelColor(22, 32), QColor(Qt::red));
    EXPECT_EQ(face->pixelColor(22, 34).alpha(), 0);
    EXPECT_EQ(face->pixelColor(0, 22), QColor(Qt::red));

    const std::optional<QByteArray> png = menu_face::menuFace(EyeConfig {}.withStyle(EyeStyle::googly));
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(44, 44));
}

}
}
