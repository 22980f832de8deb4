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
