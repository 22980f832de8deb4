/*
 * Checks the small pictures that stand for pet styles: how large the face is drawn, when a picture
 * asks for a repaint, what lands on the image and which ids get a drawn face. Sizes and repaints
 * are read from figures the thumb reports, while painting is checked pixel by pixel on an image.
 */
#include "pet/ui/style_gallery.h"

#include "pet/rig/textures.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

TEST(StyleThumb, WideSetEyesShrinkTheFace)
{
    struct Case {
        double spacing;
        double factor;
    };
    // The factors fit 0.94 / (2 x spacing + 2), held to at most 0.34. A spacing of 3.0 gives 0.94
    // / 8; 0.3 would give 0.94 / 2.6, about 0.36, and is cut to 0.34; 0.382 lies right at the
    // turn. NaN gives the same as 1.25.
    const Case cases[] { { 1.25, 0.94 / 4.5 }, { 0.3, 0.34 }, { 0.382, 0.34 }, { 3.0, 0.94 / 8 }, { std::nan(""), 0.94 / 4.5 } };
    for (const Case& c : cases) {
        EyeConfig config;
        config.widgetEyeSpacing = c.spacing;
        EXPECT_DOUBLE_EQ(StyleThumb::fittedFactor(config), c.factor) << c.spacing;
    }
}

TEST(StyleThumb, RepaintsForNewSettingsAndArrivingPicturesOnly)
{
    StyleThumb thumb(EyeConfig {});
    EXPECT_EQ(thumb.repaintsAsked(), 0);
    thumb.setConfig(EyeConfig {});
    EXPECT_EQ(thumb.repaintsAsked(), 0);
    EyeConfig changed;
    changed.irisColor = 0xFF00AA00;
    thumb.setConfig(changed);
    EXPECT_EQ(thumb.repaintsAsked(), 1);
    // The count is read straight after the signal with no event loop run between, so the thumb has
    // to take the signal in directly.
    emit Textures::instance().changed();
    EXPECT_EQ(thumb.repaintsAsked(), 2);
}

TEST(StyleThumb, DrawsTheFaceOnItsBackground)
{
    const EyeConfig config;
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter ends with this block, so the drawing is finished before the pixels are read.
        QPainter painter(&image);
        StyleThumb::paintFace(painter, QSizeF(96, 96), config);
    }
    EXPECT_EQ(image.pixelColor(1, 1).rgb(), QColor::fromRgba(static_cast<QRgb>(config.backgroundColor)).rgb());
    // Counts the pixels in the middle 48 x 48, 2304 in all, that differ from the corner; over 500
    // must, so a bare background fails.
    int face = 0;
    for (int y = 24; y < 72; ++y)
        for (int x = 24; x < 72; ++x)
            face += image.pixel(x, y) != image.pixel(1, 1) ? 1 : 0;
    EXPECT_GT(face, 500);
}

TEST(PetFace, OnlyDrawableStylesAreDrawnTheRestShowTheirEmoji)
{
    struct Case {
        const char* id;
        bool drawn;
    };
    const Case cases[] { { "marmalade4", true }, { "custom", false }, { "chick4", false }, { "no-such-pet", false }, { "", false } };
    for (const Case& c : cases) {
        const PetFace face(c.id, 40);
        EXPECT_EQ(face.thumb() != nullptr, c.drawn) << c.id;
        // Exactly one of the two is there: an emoji whenever there is no thumb, even for an
        // unknown or empty id.
        EXPECT_EQ(face.emoji().isEmpty(), c.drawn) << c.id;
        EXPECT_EQ(face.size(), QSize(40, 40));
    }
    const PetFace marmalade("marmalade4", 22);
    EXPECT_EQ(marmalade.thumb()->config(), EyeConfig {}.withStyle(EyeStyle::marmalade4));
}

}
}
