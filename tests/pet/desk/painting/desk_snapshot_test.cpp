#include "pet/desk/painting/desk_snapshot.h"

#include "pet/desk/desk_pet.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "pet/ui/eyes_widget.h"
#include "tests/build_paths.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"
#include "toolkit/linked_messengers.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pemmo {
namespace {

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q) })
                largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

// How far from the picture's centre anything is drawn, in pixels.
double farthestInk(const QImage& picture)
{
    const double middle = picture.width() / 2.0;
    double farthest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0)
                farthest = std::max({ farthest, std::abs(x + 0.5 - middle), std::abs(y + 0.5 - middle) });
        }
    }
    return farthest;
}

// Snapshots and the panels' live pet frame a pet in a fixed box around its square; every
// style must fit it at rest and all through an arm's raise, where some arms reach out
// sideways, or a tree's star or a heart's hand is cut at the box's edge.
TEST(DeskSnapshot, EveryPetFitsTheFixedFramesThroughItsArmRaise)
{
    AssetBundle::overrideInstanceRoot(QStringLiteral(PEMMO_BINARY_DIR));
    Textures::resetInstance();
    constexpr double petSize = 40;
    // A pixel of the picture's anti-aliasing may lie past the drawing's edge.
    constexpr double rimPixels = 1;
    const int pixels = static_cast<int>(std::ceil(3 * petSize));
    const double snapshotHalf = 0.5 / desk_snapshot::squareShare * petSize - rimPixels;
    const double panelHalf = 0.5 / EyesWidget::squareShare * petSize - rimPixels;
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        (void)desk_snapshot::picture(config, DeskScene::restDrive(), pixels, petSize);
        ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }, 10000));
        for (const double arm : { 0.0, -0.5, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.6 }) {
            EyeDrive drive;
            drive.reset(0.0);
            drive.pose.set(Channel::armLeft, arm);
            drive.pose.set(Channel::armRight, arm);
            const double reach = farthestInk(desk_snapshot::picture(config, drive, pixels, petSize));
            EXPECT_LE(reach, snapshotHalf) << styleId(style) << " in a snapshot, its arms at " << arm;
            EXPECT_LE(reach, panelHalf) << styleId(style) << " in a panel, its arms at " << arm;
        }
    }
    Textures::resetInstance();
    AssetBundle::resetInstance();
}

TEST(DeskSnapshot, TheDeskAndTheSnapshotDrawAPetAlike)
{
    test::TempEnginePrefs prefs;
    TemperStore::resetForTests();
    // The settings a first start loads are the snapshot's settings for the default style.
    std::optional<EyeConfig> loaded;
    test::FakeClock clock { 1'700'000'000'000 };
    EyeConfig::load(clock, [&](const EyeConfig& config) { loaded = config; });
    ASSERT_TRUE(test::waitUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(*loaded, EyeConfig {}.withStyle(loaded->style));

    LinkedMessengers link;
    DeskChannel channel(link.engine());
    DeskPet pet(*loaded, DeskPetServices { .clock = clock, .host = channel, .prefs = &prefs.store(), .seed = 3 });
    pet.setViewSize(QSizeF(300, 300));
    pet.roam().put(100, 100);
    pet.model().drive().reset(0.0);

    // A first paint asks for the style's pictures; both drawings are made once they are in.
    const double side = pet.stage().size();
    const int pixels = 127;
    (void)desk_snapshot::picture(*loaded, DeskScene::restDrive(), pixels, side);
    ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }, 10000));

    QImage desk(300, 300, QImage::Format_ARGB32_Premultiplied);
    desk.fill(Qt::transparent);
    {
        QPainter painter(&desk);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        pet.paint(canvas);
    }
    const QImage snapshot = desk_snapshot::picture(*loaded, DeskScene::restDrive(), pixels, side);
    // Both squares have their centre half a pixel into a pixel, so the crop lines up exactly.
    const int corner = static_cast<int>(100 + side / 2 - pixels / 2.0);
    const QImage cropped = desk.copy(corner, corner, pixels, pixels);
    EXPECT_LE(largestDifference(cropped, snapshot), 2);
    EXPECT_GT(qAlpha(snapshot.pixel(pixels / 2, pixels / 2)), 200) << "something was drawn";
    TemperStore::resetForTests();
}

// A custom pet is measured from its outlines, undrawn: its picture for measuring reaches as
// far as the drawn one, posed or stretched, and no further than the pixel a box's edge inks
// where a curve only grazes it.
TEST(DeskSnapshot, ACustomPetMeasuresAsFarAsItDraws)
{
    test::TempEnginePrefs prefs;
    ShapeDoc outlined = test::customDoc("outlined");
    outlined.shapes[0].stroke = 0xFF102030;
    outlined.shapes[0].strokeWidth = 40;
    ShapeDoc angular = test::busyCustomDoc();
    for (CustomShape& shape : angular.shapes)
        shape.style = ShapeStyle::polygon;
    const EyeConfig config = EyeConfig {}.withStyle(EyeStyle::custom);
    constexpr double side = 60;
    constexpr int pixels = 180;
    for (const ShapeDoc& doc : { test::customDoc("plain"), outlined, test::busyCustomDoc(), angular }) {
        const test::FreshCustomStore fresh;
        ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { doc }));
        ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
        for (const auto& [time, stretch] : { std::pair { 0.0, 0.0 }, std::pair { 1.3, 0.0 }, std::pair { 0.0, 0.25 } }) {
            EyeDrive drive;
            drive.reset(0.0);
            drive.time = time;
            drive.pose.set(Channel::bodyStretch, stretch);
            const double drawn = farthestInk(desk_snapshot::picture(config, drive, pixels, side));
            const double measured
                = farthestInk(desk_snapshot::picture(config, drive, pixels, side, desk_snapshot::Drawn::measured));
            EXPECT_GE(measured, drawn) << doc.name << " " << time << " " << stretch;
            EXPECT_LE(measured, drawn + 1) << doc.name << " " << time << " " << stretch;
        }
    }
}

// The heaviest document is measured by the box of its outlines, not drawn: the picture for
// measuring is solid into the box's corners, which the round outlines leave bare.
TEST(DeskSnapshot, AHeavyCustomPetIsMeasuredWithoutBeingDrawn)
{
    test::TempEnginePrefs prefs;
    const test::FreshCustomStore fresh;
    ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { test::heaviestCustomDoc(false) }));
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    const EyeConfig config = EyeConfig {}.withStyle(EyeStyle::custom);
    constexpr double side = 60;
    constexpr int pixels = 180;
    const QImage measured
        = desk_snapshot::picture(config, DeskScene::restDrive(), pixels, side, desk_snapshot::Drawn::measured);
    QRect box;
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            if (qAlpha(measured.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_TRUE(QRect(1, 1, pixels - 2, pixels - 2).contains(box)) << "the box lies within the picture";
    const QPoint corner = box.topLeft() + QPoint(1, 1);
    EXPECT_EQ(qAlpha(measured.pixel(corner)), 255);
    EXPECT_EQ(qAlpha(desk_snapshot::picture(config, DeskScene::restDrive(), pixels, side).pixel(corner)), 0);
}

}
}
