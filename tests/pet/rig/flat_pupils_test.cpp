#include "tests/pet/rig/style_pictures.h"

#include <string>

namespace pemmo {
namespace {

using look::StylePicturesTest;

// The pixels the pupils ink at a contrast of 3 or more over the eye they lie on: the
// eyes painted `with` their pupils and `without`.
int pupilPixels(const QImage& with, const QImage& without)
{
    int pixels = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            if (qAlpha(a) == 255 && qAlpha(b) == 255
                && face_ink::contrastRatio(look::opaqueOf(a), look::opaqueOf(b)) >= face_ink::markContrast)
                ++pixels;
        }
    }
    return pixels;
}

// A flat eye is a plain disc and its pupil: at the size the desk shows a pet, each pupil
// is a dot of three pixels by three or more, not a pin-prick lost on the disc.
TEST_F(StylePicturesTest, FlatEyesShowTheirPupilsOnTheDesk)
{
    // The desk draws a pet's face at 0.22 of its 75 px square; a picture twice that side
    // keeps the whole pet.
    const look::Framing desk { .side = 150, .scale = 0.11 };
    constexpr int bothDots = 2 * 3 * 3;
    for (const EyeStyle style : look::offered()) {
        if (styleSpec(style).eyeKind != EyeKind::flat)
            continue;
        look::loadPictures(style);
        EyeDrive drive;
        look::pose(drive, "rest");
        const QImage with = look::paint(style, drive, look::eyes(), desk);
        drive.pose.set(Channel::pupilScale, 0);
        EXPECT_GE(pupilPixels(with, look::paint(style, drive, look::eyes(), desk)), bothDots) << styleId(style);
    }
}

}
}
