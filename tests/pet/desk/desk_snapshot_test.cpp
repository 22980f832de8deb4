#include "pet/desk/desk_snapshot.h"

#include "pet/desk/desk_pet.h"
#include "pet/desk/desk_scene.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/canvas.h"
#include "toolkit/linked_messengers.h"

#include <QPainter>
#include <gtest/gtest.h>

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

}
}
