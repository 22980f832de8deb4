#pragma once

#include "pet/rig/procedural/body_circle.h"
#include "tests/pet/rig/face_test_context.h"

#include <gtest/gtest.h>

// A small face on a transparent 240 px image, so a body circle with its limbs fits:
// unit and eye spacing 15 make the body radius 39.6 about (120, 129.3).
namespace pemmo::limbtest {

inline constexpr Argb limbColour = 0xFF3366CC;

struct SmallFace : facetest::Face {
    SmallFace()
    {
        frame.unit = 15;
        frame.eyeSpacing = 15;
        frame.bodyRadius = 1.32 * (15 + 15);
        paintBackground = false;
        config.faceColor = limbColour;
    }
};

// The most any pixel's channel differs from its mirror image across the vertical x = axis.
inline int mirrorMismatch(const QImage& image, double axis)
{
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int mx = static_cast<int>(2 * axis - x - 1 + 0.5);
            if (mx < 0 || mx >= image.width())
                continue;
            const Argb a = image.pixel(x, y);
            const Argb b = image.pixel(mx, y);
            worst = std::max({ worst, std::abs(alphaOf(a) - alphaOf(b)), std::abs(redOf(a) - redOf(b)),
                std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b)) });
        }
    }
    return worst;
}

// The pixels whose coverage differs from their mirror image's by more than a little: a
// plain body's limbs are lit from the upper left, so only their shapes mirror, and the
// line's round join at the corner where a tube's outline starts covers a pixel's corner
// differently from its twin's.
inline int silhouetteMismatch(const QImage& image, double axis)
{
    constexpr int little = 32;
    int unlike = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int mx = static_cast<int>(2 * axis - x - 1 + 0.5);
            if (mx >= 0 && mx < image.width())
                unlike += std::abs(qAlpha(image.pixel(x, y)) - qAlpha(image.pixel(mx, y))) > little ? 1 : 0;
        }
    }
    return unlike;
}

inline void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Painted pixels in the left and right halves of the image.
inline int inkIn(const QImage& image, bool leftHalf)
{
    return facetest::countUnlike(image, 0u, leftHalf ? QRect(0, 0, 120, 240) : QRect(120, 0, 120, 240));
}

}
