#include "tests/pet/rig/style_pictures.h"


#include <algorithm>
#include <string>

namespace pemmo {
namespace {

using look::StylePicturesTest;

// `pixel` laid over an opaque `desk`.
Argb over(QRgb pixel, Argb desk)
{
    const int a = qAlpha(pixel);
    const auto mix = [a](int top, int under) { return (top * a + under * (255 - a) + 127) / 255; };
    return argbOf(255, mix(qRed(pixel), redOf(desk)), mix(qGreen(pixel), greenOf(desk)), mix(qBlue(pixel), blueOf(desk)));
}

// The share of the silhouette's edge that shows on `desk`: of the pixels on the edge of
// what the picture inks (`on`: only those `on` also inks), those with a pixel within
// `reach` that, laid over the desk, stands out from it by `edgeContrast`. A dark line
// round a light body shows it by the body just inside; a dark body needs a light keyline.
double edgeShown(const QImage& pet, const QImage& on, Argb desk, int reach)
{
    const int w = pet.width();
    const int h = pet.height();
    const auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && look::inked(pet.pixel(x, y)); };
    int edges = 0;
    int shown = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inked(x, y) || !look::inked(on.pixel(x, y))
                || (inked(x - 1, y) && inked(x + 1, y) && inked(x, y - 1) && inked(x, y + 1)))
                continue;
            ++edges;
            bool stands = false;
            for (int dy = -reach; dy <= reach && !stands; ++dy) {
                for (int dx = -reach; dx <= reach && !stands; ++dx) {
                    const int px = x + dx;
                    const int py = y + dy;
                    stands = px >= 0 && py >= 0 && px < w && py < h
                        && face_ink::contrastRatio(over(pet.pixel(px, py), desk), desk) >= face_ink::edgeContrast;
                }
            }
            shown += stands ? 1 : 0;
        }
    }
    return edges == 0 ? 1.0 : static_cast<double>(shown) / edges;
}

// Every style's pet keeps its outline on a light and a dark desktop, limbs included, at
// the desk's size and at twice it.
TEST_F(StylePicturesTest, EverySilhouetteShowsOnALightAndADarkDesktop)
{
    // Of the edge: the whole outline, and the limbs' part of it (a stray antialiased pixel,
    // a whisker's tip or a sparkle may sink in).
    constexpr double wholeShown = 0.9;
    constexpr double limbsShown = 0.85;
    const look::Parts limbs = look::only({ PartKind::pieces, PartKind::piecesFront, PartKind::feet, PartKind::hands,
        PartKind::ears, PartKind::tail, PartKind::legs, PartKind::arms });
    struct Size {
        look::Framing framing;
        // Pixels in from the edge a body's mass may show: a little more than a line.
        int reach;
    };
    const Size sizes[] = { { { .side = 150, .scale = 0.11 }, 3 }, { { .side = 300, .scale = 0.11 }, 6 } };
    for (const EyeStyle style : look::offered()) {
        look::loadPictures(style);
        for (const char* pose : { "rest", "wave" }) {
            for (const Size& size : sizes) {
                const QImage pet = look::paint(style, pose, look::allBut({}), size.framing);
                const QImage limbed = look::paint(style, pose, limbs, size.framing);
                for (const Argb desk : { face_ink::lightDesk, face_ink::darkDesk }) {
                    const std::string where = std::string(styleId(style)) + " " + pose + " at "
                        + std::to_string(size.framing.side) + (desk == face_ink::darkDesk ? " on dark" : " on light");
                    EXPECT_GE(edgeShown(pet, pet, desk, size.reach), wholeShown) << where;
                    EXPECT_GE(edgeShown(pet, limbed, desk, size.reach), limbsShown) << where << ": limbs";
                }
            }
        }
    }
}

}
}
