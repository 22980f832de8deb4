#include "pet/desk/painting/pet_layer.h"

#include "pet/desk/desk_pet.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/painting/streaks.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "toolkit/canvas.h"
#include "toolkit/linked_messengers.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace pemmo {
namespace {

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int d : { qRed(p[x]) - qRed(q[x]), qGreen(p[x]) - qGreen(q[x]), qBlue(p[x]) - qBlue(q[x]),
                     qAlpha(p[x]) - qAlpha(q[x]) })
                largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

// The window's picture at `ratio` device pixels per point, painted whole.
QImage paintWindow(DeskScene& scene, const DeskSceneFrame& frame, double ratio)
{
    QImage window(static_cast<int>(std::ceil(frame.view.width() * ratio)), static_cast<int>(std::ceil(frame.view.height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    QPainter painter(&window);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    Canvas canvas(painter);
    scene.paint(canvas, frame);
    return window;
}

// A pet laid down from its own picture shows what drawing it shows, over speed lines and
// after-images under it, and so does the picture moved by whole device pixels: every style,
// at one and one and a half device pixels per point, turned or not.
TEST(PetLayer, ALaidDownPetIsTheDrawnPet)
{
    Textures::resetInstance();
    TemperStore::resetForTests();
    test::FakeClock clock { 1'700'000'000'000 };
    LinkedMessengers link;
    DeskChannel channel(link.engine());
    // The same pet drawn whole device pixels apart is not always the same to the level: the
    // textured meshes sample from where they land. 1 level at most seen.
    constexpr int tolerance = 2;
    for (const EyeStyle style : visibleStyles()) {
        if (style == EyeStyle::custom)
            continue;
        const EyeConfig config = EyeConfig {}.withStyle(style);
        DeskPet pet(config, DeskPetServices { .clock = clock, .host = channel, .seed = 3 });
        pet.setViewSize(QSizeF(400, 300));
        pet.model().drive().reset(0.0);
        const double size = pet.stage().size();
        DeskSceneFrame frame;
        frame.view = QSizeF(400, 300);
        frame.windowTopLeft = QPointF(50, 20);
        frame.origin = QPointF(50, 20);
        frame.size = size;
        frame.reach = pet.stage().insets();
        frame.extent = DeskScene::measureExtent(config, size);
        frame.model = &pet.model();
        // A fast run from the left, its trail ending under the pet.
        Streaks streaks;
        streaks.setShape(BodyShape::circle);
        const QPointF centre(50 + 150.3 + size / 2, 20 + 90.6 + size / 2);
        for (int i = 40; i >= 0; --i)
            streaks.advance(1.0 / 60, centre.x() - i * 12.0, centre.y(), size * 0.4, 720, 0);
        frame.streaks = &streaks;
        DeskScene scene;
        (void)paintWindow(scene, frame, 1.0);
        ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }, 10000));
        // Measured once the style's pictures are in, as the desk does.
        frame.extent = DeskScene::measureExtent(config, size);
        struct Case {
            bool traces;
            double ratio;
            double tilt;
        };
        for (const Case& c : { Case { false, 1.0, 0.0 }, Case { true, 1.5, 0.0 }, Case { true, 1.0, 7.0 }, Case { false, 1.5, 7.0 } }) {
            const std::string what = std::string(styleId(style)) + (c.traces ? " over traces" : "") + " at "
                + std::to_string(c.ratio) + " pixels a point, turned " + std::to_string(c.tilt);
            frame.streaks = c.traces ? &streaks : nullptr;
            frame.tiltDeg = c.tilt;
            frame.petTopLeft = QPointF(50 + 150.3, 20 + 90.6);
            frame.petLayer = false;
            const QImage drawn = paintWindow(scene, frame, c.ratio);
            frame.petLayer = true;
            frame.petSame = false;
            EXPECT_LE(largestDifference(paintWindow(scene, frame, c.ratio), drawn), tolerance) << what;

            // Seven device pixels right and three up, laid down from the picture.
            frame.petTopLeft += QPointF(7 / c.ratio, -3 / c.ratio);
            frame.petSame = true;
            const QImage laid = paintWindow(scene, frame, c.ratio);
            frame.petLayer = false;
            EXPECT_LE(largestDifference(laid, paintWindow(scene, frame, c.ratio)), tolerance) << what << ", moved";
            EXPECT_GT(largestDifference(laid, drawn), 128) << what << ": the pet moved";
        }
    }
    Textures::resetInstance();
    TemperStore::resetForTests();
}

}
}
