#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "tests/support/event_loop.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pemmo {
namespace {

constexpr int side = 96;
// A pixel counts as changed when a channel moves by more than this.
constexpr int changedStep = 24;
// Two looks differ when at least this share of the picture changes.
constexpr double distinctShare = 0.005;

// Each approved style at rest, in its own colours, as a menu thumbnail would show it.
class StyleLooksTest : public testing::Test {
protected:
    void SetUp() override
    {
        AssetBundle::overrideInstanceRoot(QStringLiteral(PEMMO_BINARY_DIR));
        Textures::resetInstance();
    }

    void TearDown() override
    {
        Textures::resetInstance();
        AssetBundle::resetInstance();
    }

    static QImage paintOnce(EyeStyle style)
    {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        EyeDrive drive;
        drive.reset(0.0);
        const EyeSceneParams params { .config = config, .drive = drive, .scale = 0.13, .showWish = false };
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        {
            Canvas canvas(painter);
            procedural::rigFor(styleSpec(style)).paint(canvas, QSizeF(side, side), params);
        }
        return image;
    }

    // Painted once to ask for its pictures, then again once they are in.
    static QImage look(EyeStyle style)
    {
        paintOnce(style);
        EXPECT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));
        return paintOnce(style);
    }
};

double changedShare(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int step = std::max({ std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            changed += step > changedStep ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / (side * side);
}

TEST_F(StyleLooksTest, EveryApprovedStyleLooksUnlikeEveryOther)
{
    std::vector<EyeStyle> styles;
    std::vector<QImage> looks;
    for (const EyeStyle style : visibleStyles()) {
        styles.push_back(style);
        looks.push_back(look(style));
    }
    ASSERT_FALSE(styles.empty());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        for (std::size_t j = i + 1; j < looks.size(); ++j) {
            EXPECT_GE(changedShare(looks[i], looks[j]), distinctShare)
                << styleId(styles[i]) << " looks like " << styleId(styles[j]);
        }
    }
}

}
}
