#include "pet/core/eye_drive.h"
#include "pet/desk/painting/desk_snapshot.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {
namespace {

// The pictures of a painted style are kept at about the size the desk shows them at; a pet
// drawn from them looks as one drawn from the pictures at their own size, or better.
class KeptPicturesTest : public look::StylePicturesTest {
protected:
    static QImage drawn(const EyeConfig& config, std::string_view pose, int pixels)
    {
        EyeDrive drive;
        drive.reset(0.0);
        desk_snapshot::applyPose(drive, pose);
        return desk_snapshot::picture(config, drive, pixels).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Drawn as the desk draws it: the first drawings ask for the pictures at their size.
    static QImage fromKept(const EyeConfig& config, std::string_view pose, int pixels)
    {
        Textures::resetInstance();
        for (int i = 0; i < 3; ++i) {
            (void)drawn(config, pose, pixels);
            EXPECT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));
        }
        return drawn(config, pose, pixels);
    }

    // Whether a picture the style draws is kept smaller than its own size.
    static bool keptSmaller(const EyeStyleSpec& spec)
    {
        std::vector<std::pair<std::string_view, int>> widths { { spec.texture->asset, spec.texture->width } };
        for (const TexturePart& piece : spec.pieces)
            widths.emplace_back(piece.asset, static_cast<int>(piece.bounds.width()));
        return std::any_of(widths.begin(), widths.end(), [](const auto& picture) {
            // Asked for at a pixel's size, a kept picture stays as it is.
            const QImage* kept = Textures::instance().get(picture.first, QSizeF(1, 1));
            return kept && kept->width() < picture.second;
        });
    }

    // Drawn from the pictures at their own size.
    static QImage fromOwn(const EyeConfig& config, std::string_view pose, int pixels)
    {
        Textures::resetInstance();
        look::loadPictures(config.style);
        return drawn(config, pose, pixels);
    }
};

struct Difference {
    double mean = 0; // per channel, 0..255, over the pixels either picture draws
    double farShare = 0; // of those pixels, the share with a channel off by more than `farGap`
};

constexpr int farGap = 48;

Difference differenceOf(const QImage& a, const QImage& b)
{
    double total = 0;
    int drawnPixels = 0;
    int farPixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(rowA[x]) == 0 && qAlpha(rowB[x]) == 0)
                continue;
            ++drawnPixels;
            const int gaps[] = { std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x])) };
            total += gaps[0] + gaps[1] + gaps[2] + gaps[3];
            farPixels += *std::max_element(std::begin(gaps), std::end(gaps)) > farGap ? 1 : 0;
        }
    }
    if (drawnPixels == 0)
        return {};
    return { total / (4.0 * drawnPixels), double(farPixels) / drawnPixels };
}

// The pet drawn four times larger from the pictures at their own size and made smaller by
// averaging, as a finer screen would show it.
QImage finelyDrawn(const QImage& large, int pixels)
{
    return large.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(KeptPicturesTest, APetDrawnFromPicturesKeptAtItsSizeIsAsCloseToTheFineDrawingAsFromTheirOwn)
{
    int styles = 0;
    // Styles with a picture kept smaller than its own size (a few have small pictures).
    std::map<int, int> keptSmallerAt;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (!spec.texture)
            continue;
        ++styles;
        const EyeConfig config = EyeConfig {}.withStyle(style);
        // The standard pet on a screen of one and of two device pixels a point.
        for (const int pixels : { 144, 288 }) {
            for (const std::string_view pose : { "rest", "wave" }) {
                const QImage own = fromOwn(config, pose, pixels);
                const QImage fine = finelyDrawn(drawn(config, pose, 4 * pixels), pixels);
                const QImage kept = fromKept(config, pose, pixels);
                keptSmallerAt[pixels] += keptSmaller(spec) ? 1 : 0;
                const Difference ownOff = differenceOf(own, fine);
                const Difference keptOff = differenceOf(kept, fine);
                // Drawn from the pictures at their own size a pet on the desk skips over
                // their pixels; kept at its size, it comes closer to the fine drawing.
                EXPECT_LE(keptOff.mean, ownOff.mean + 0.05) << styleId(style) << " " << pixels << " " << pose;
                EXPECT_LT(keptOff.farShare, 0.01) << styleId(style) << " " << pixels << " " << pose;
            }
        }
    }
    EXPECT_GT(styles, 10);
    EXPECT_GT(keptSmallerAt[144], styles * 3 / 4);
}

}
}
