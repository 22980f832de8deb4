#include "tests/pet/rig/style_pictures.h"

#include "pet/rig/capability.h"
#include "toolkit/inked_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

// A shut eye as the contact sheet shows it, from a picture `with` the eyes and one `without`
// them: for each column of the eyes, how wide the crease is, in pixels (each pixel's share
// of the way from the face to the crease's ink, summed down the column), and how many
// pixels the eyes change at all (by a twentieth of the strongest change); the middle of
// each over the columns. The ink is the middle colour of the most changed pixels.
struct ShutEye {
    double width = 0;
    double spread = 0;
};

ShutEye shutEye(const QImage& with, const QImage& without)
{
    struct Pixel {
        QRgb with;
        QRgb without;
        int change;
    };
    const auto pixelAt = [&](int x, int y) {
        const QRgb a = with.pixel(x, y);
        const QRgb b = without.pixel(x, y);
        const bool opaque = qAlpha(a) == 255 && qAlpha(b) == 255;
        const int change = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        return Pixel { a, b, opaque ? change : 0 };
    };
    int strongest = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x)
            strongest = std::max(strongest, pixelAt(x, y).change);
    }
    if (strongest == 0)
        return {};
    std::array<std::vector<int>, 3> inks;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const Pixel p = pixelAt(x, y);
            if (2 * p.change >= strongest) {
                inks[0].push_back(qRed(p.with));
                inks[1].push_back(qGreen(p.with));
                inks[2].push_back(qBlue(p.with));
            }
        }
    }
    std::array<double, 3> ink {};
    for (std::size_t c = 0; c < inks.size(); ++c) {
        std::sort(inks[c].begin(), inks[c].end());
        ink[c] = inks[c][inks[c].size() / 2];
    }
    // How far the pixel has gone from the face toward the ink, 0 to 1.
    const auto coverage = [&ink](const Pixel& p) {
        const std::array<double, 3> toInk { ink[0] - qRed(p.without), ink[1] - qGreen(p.without), ink[2] - qBlue(p.without) };
        const std::array<double, 3> moved { 1.0 * qRed(p.with) - qRed(p.without), 1.0 * qGreen(p.with) - qGreen(p.without),
            1.0 * qBlue(p.with) - qBlue(p.without) };
        const double full = toInk[0] * toInk[0] + toInk[1] * toInk[1] + toInk[2] * toInk[2];
        const double along = moved[0] * toInk[0] + moved[1] * toInk[1] + moved[2] * toInk[2];
        return full > 0 ? std::clamp(along / full, 0.0, 1.0) : 0.0;
    };
    std::vector<double> widths;
    std::vector<double> spreads;
    for (int x = 0; x < with.width(); ++x) {
        double width = 0;
        int spread = 0;
        for (int y = 0; y < with.height(); ++y) {
            const Pixel p = pixelAt(x, y);
            if (p.change == 0)
                continue;
            spread += 20 * p.change >= strongest ? 1 : 0;
            const double share = coverage(p);
            width += share >= 0.15 ? share : 0.0;
        }
        if (width > 0) {
            widths.push_back(width);
            spreads.push_back(spread);
        }
    }
    if (widths.empty())
        return {};
    std::sort(widths.begin(), widths.end());
    std::sort(spreads.begin(), spreads.end());
    return { widths[widths.size() / 2], spreads[spreads.size() / 2] };
}

// A closed eye reads as a crease at least two pixels wide at the size the desk shows a pet,
// a contact sheet's 100 px, as at 240; and only as a crease: the open eye's disc left round
// it read as a covered hole.
TEST_F(StylePicturesTest, ShutEyesAreCreasesTwoPixelsWideAtDeskSize)
{
    for (const EyeStyle style : look::offered()) {
        look::loadPictures(style);
        for (const int pixels : { 100, 240 }) {
            const look::Framing sheet = look::sheetFraming(style, pixels);
            const ShutEye eye = shutEye(look::paint(style, "shut", look::allBut({}), sheet),
                look::paint(style, "shut", look::allBut({ PartKind::eyeLeft, PartKind::eyeRight }), sheet));
            const std::string where = std::string(styleId(style)) + " at " + std::to_string(pixels) + " px";
            EXPECT_GE(eye.width, 1.9) << where;
            EXPECT_LE(eye.spread, 2 * eye.width + 3) << where << ": a disc round the crease";
        }
    }
}

// A style's cheeks at rest show on its face at desk size: no more than a little of them
// lies under its eyes.
TEST_F(StylePicturesTest, CheeksAtRestShowBesideTheEyes)
{
    for (const EyeStyle style : look::offered()) {
        if (!(styleSpec(style).restBlush > 0))
            continue;
        look::loadPictures(style);
        const look::Framing sheet = look::sheetFraming(style, 100);
        const QImage cheeks = look::paint(style, "rest", look::only({ PartKind::blush }), sheet);
        const QImage with = look::paint(style, "rest", look::allBut({}), sheet);
        const QImage without = look::paint(style, "rest", look::allBut({ PartKind::blush }), sheet);
        int drawn = 0;
        int shown = 0;
        for (int y = 0; y < cheeks.height(); ++y) {
            for (int x = 0; x < cheeks.width(); ++x) {
                if (qAlpha(cheeks.pixel(x, y)) < 16)
                    continue;
                ++drawn;
                shown += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
            }
        }
        ASSERT_GT(drawn, 0) << styleId(style);
        EXPECT_GE(shown, 0.8 * drawn) << styleId(style);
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
