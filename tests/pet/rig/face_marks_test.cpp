#include "tests/pet/rig/style_pictures.h"

#include "pet/rig/capability.h"
#include "toolkit/inked_bounds.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

// Where the eyes and marks of every style sit, and whether they can be seen: checked on the
// pictures of every style the user can pick, in every pose of the contact sheet.
namespace pemmo {
namespace {

using look::StylePicturesTest;

// The pixels of `marks` (those inked) that do not lie `margin` pixels inside `body`.
int outsideOf(const QImage& marks, const QImage& body, int margin)
{
    int outside = 0;
    const int w = marks.width();
    const int h = marks.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!look::inked(marks.pixel(x, y)))
                continue;
            bool inside = true;
            for (int dy = -margin; dy <= margin && inside; ++dy) {
                for (int dx = -margin; dx <= margin && inside; ++dx) {
                    const int px = x + dx;
                    const int py = y + dy;
                    // Nearly opaque: pieces drawn side by side leave a seam of a few steps.
                    inside = px >= 0 && py >= 0 && px < w && py < h && qAlpha(body.pixel(px, py)) >= 240;
                }
            }
            outside += inside ? 0 : 1;
        }
    }
    return outside;
}

// How well a mark stands out where it is drawn: `with` the mark and `without` it, the
// contrast ratio of each pixel the mark changes on an opaque body, and the value the
// strongest tenth of those reach: a mark's antialiased edge, or the lid it lies on, does
// not count against it, but a faint mark does.
double markContrast(const QImage& with, const QImage& without)
{
    std::vector<double> contrasts;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            if (qAlpha(a) != 255 || qAlpha(b) != 255 || a == b)
                continue;
            contrasts.push_back(face_ink::contrastRatio(look::opaqueOf(a), look::opaqueOf(b)));
        }
    }
    if (contrasts.empty())
        return 0;
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    return contrasts[contrasts.size() / 10];
}

TEST_F(StylePicturesTest, EyesAndMarksSitInsideTheBodyInEveryPose)
{
    // Pixels of room between an eye or a mark and the body's edge.
    constexpr int eyeMargin = 2;
    constexpr int markMargin = 1;
    for (const EyeStyle style : look::offered()) {
        look::loadPictures(style);
        for (const std::string_view pose : desk_snapshot::poseNames) {
            const QImage body = look::paint(style, pose, look::body());
            const std::string where = std::string(styleId(style)) + " " + std::string(pose);
            EXPECT_EQ(outsideOf(look::paint(style, pose, look::eyes()), body, eyeMargin), 0) << where << ": eyes";
            EXPECT_EQ(outsideOf(look::paint(style, pose, look::only({ PartKind::mouth, PartKind::blush })), body,
                          markMargin),
                0)
                << where << ": mouth and cheeks";
        }
    }
}

TEST_F(StylePicturesTest, EveryFaceMarkStandsOutFromItsFace)
{
    // About 3:1: the floor the marks' ink keeps, less what antialiasing and a shaded body
    // take off it.
    constexpr double floor = 2.8;
    struct Mark {
        std::string_view pose;
        look::Parts without;
        // The channel that draws it; a style that cannot show it has no such mark.
        Channel channel;
        std::string_view what;
    };
    const Mark marks[] = {
        { "rest", look::allBut({ PartKind::mouth }), Channel::mouthShape, "mouth" },
        { "smile", look::allBut({ PartKind::mouth }), Channel::mouthShape, "smile" },
        { "shut", look::allBut({ PartKind::eyeLeft, PartKind::eyeRight }), Channel::eyeCloseLeft, "shut eyes" },
        { "squint", look::allBut({ PartKind::eyeLeft, PartKind::eyeRight }), Channel::eyeCaretLeft, "squinting eyes" },
    };
    for (const EyeStyle style : look::offered()) {
        look::loadPictures(style);
        const ChannelSet shown = capability::styleChannels(style);
        for (const Mark& mark : marks) {
            if (!shown.test(indexOf(mark.channel)))
                continue;
            const double contrast
                = markContrast(look::paint(style, mark.pose, look::allBut({})), look::paint(style, mark.pose, mark.without));
            EXPECT_GE(contrast, floor) << styleId(style) << ": " << mark.what;
        }
    }
}

// The shut eyes at the desk's size, 75 px a pet: how many pixels high their crease is
// inked (at a contrast of 2 or more over the face), the middle value over its columns.
double creaseHeight(EyeStyle style)
{
    // The desk draws a pet's face at 0.22 of its 75 px square; a picture twice that side
    // keeps the whole pet.
    const look::Framing desk { .side = 150, .scale = 0.11 };
    const QImage shut = look::paint(style, "shut", look::allBut({}), desk);
    const QImage bare = look::paint(style, "shut", look::allBut({ PartKind::eyeLeft, PartKind::eyeRight }), desk);
    std::vector<int> columns;
    for (int x = 0; x < shut.width(); ++x) {
        int inkedRows = 0;
        for (int y = 0; y < shut.height(); ++y) {
            const QRgb a = shut.pixel(x, y);
            const QRgb b = bare.pixel(x, y);
            if (qAlpha(a) == 255 && qAlpha(b) == 255
                && face_ink::contrastRatio(look::opaqueOf(a), look::opaqueOf(b)) >= 2.0)
                ++inkedRows;
        }
        if (inkedRows > 0)
            columns.push_back(inkedRows);
    }
    if (columns.empty())
        return 0;
    std::sort(columns.begin(), columns.end());
    return columns[columns.size() / 2];
}

TEST_F(StylePicturesTest, ShutEyesReadAsACreaseTwoPixelsHighOnTheDesk)
{
    for (const EyeStyle style : look::offered()) {
        look::loadPictures(style);
        EXPECT_GE(creaseHeight(style), 2) << styleId(style);
    }
}

// Every painted picture marks where a crown sits on its head, and the crown sits there,
// clear above the eyes, not on the forehead.
TEST_F(StylePicturesTest, ACrownSitsOnThePicturesOwnHead)
{
    int crowned = 0;
    for (const EyeStyle style : look::offered()) {
        const TextureSpec* texture = styleSpec(style).texture;
        if (texture == nullptr)
            continue;
        EXPECT_FALSE(texture->crown.isNull()) << styleId(style) << " marks no crown";
        ++crowned;
        look::loadPictures(style);
        const auto crown = inkedBounds(look::paint(style, "rest", look::only({ PartKind::props }), {}, FaceProp::crown));
        const auto eyes = inkedBounds(look::paint(style, "rest", look::eyes()));
        ASSERT_TRUE(crown && eyes) << styleId(style);
        // Off its picture's anchor a crown came down onto the eyes themselves.
        EXPECT_GE(eyes->top() - crown->bottom(), 0.2 * eyes->height()) << styleId(style);
    }
    EXPECT_GT(crowned, 0);
}

}
}
