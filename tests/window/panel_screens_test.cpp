#include "pet/app/panel_app.h"
#include "pet/app/share_app.h"
#include "pet/panels/hunt_screen.h"
#include "pet/panels/pet_room_screen.h"
#include "pet/panels/share_sheet.h"
#include "pet/rig/textures.h"

#include "tests/support/event_loop.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/clock.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace pemmo {
namespace {

// Pixels that differ between two pictures of one window inside a box.
int changed(const QImage& a, const QImage& b, const QRect& box)
{
    int n = 0;
    const QRect inside = box.intersected(a.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// Distinct colours in a picture: a blank or flat one has very few.
int colours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

// A picture of the widget once the painted pets in it have their pictures: the first
// paint asks for them, and they arrive later on the event loop, later still on a busy
// machine.
QImage settledGrab(QWidget& widget)
{
    (void)widget.grab();
    EXPECT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }, 20000))
        << "the pictures of the pet never arrived";
    return widget.grab().toImage();
}

// Each panel as a window on the X server, drawn with its live pet.
class PanelScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        qputenv("PEMMO_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("PEMMO_HOME"); }

    QTemporaryDir m_home;
    test::TempEnginePrefs m_prefs;
};

TEST_F(PanelScreens, TheRoomDrawsItselfAndThePet)
{
    PanelApp app("room", 3, SystemClock::instance());
    app.show();
    ASSERT_TRUE(test::waitUntil([&] { return app.view() != nullptr; }, 5000));
    auto* room = qobject_cast<PetRoomScreen*>(app.view());
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return room->isLoaded(); }, 5000));
    const QImage withPet = settledGrab(app);
    EXPECT_EQ(withPet.size(), QSize(420, 820));
    EXPECT_GT(colours(withPet), 200);
    room->face()->hide();
    const QImage without = app.grab().toImage();
    EXPECT_GT(changed(withPet, without, room->petBox().toRect()), 5000) << "the pet's face is drawn in its square";
}

TEST_F(PanelScreens, TheHuntDrawsItsGardenAndThePet)
{
    HuntPatch patch;
    patch.from = "u1";
    patch.name = "Ana";
    patch.pet = "dino2";
    patch.until = SystemClock::instance().nowMs() + 86'400'000;
    HuntState state;
    state.patches = { patch };
    state.digsLeft = 4;
    HuntSources sources;
    sources.load = [&](const std::vector<std::string>&, std::function<void(const std::optional<HuntState>&)> done) { done(state); };
    sources.bury = [](const Hunt::FindCounts&, const std::string&, std::function<void(std::vector<std::string>)> done) { done({}); };
    sources.dig = [](const std::string&, int, const std::vector<std::string>&, std::function<void(Result<DigResult>)> done) {
        done(Failure { "hunt", "Could not dig." });
    };
    HuntScreen screen(EyeConfig {}, Finds {}, sources);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }, 5000));
    QWidget* garden = screen.garden();
    // The garden takes the height its width asks for once the layout that gave the width is done.
    ASSERT_TRUE(test::waitUntil([&] { return garden->height() == garden->heightForWidth(garden->width()); }, 10000));
    const QImage withPet = settledGrab(*garden);
    EXPECT_GT(withPet.height(), 400);
    EXPECT_GT(colours(withPet), 200);
    for (QWidget* child : garden->findChildren<EyesWidget*>())
        child->hide();
    const QImage without = garden->grab().toImage();
    EXPECT_GT(changed(withPet, without, withPet.rect()), 2000) << "the pet's face stands in the garden";
}

TEST_F(PanelScreens, TheShareWindowShowsTheClipOfThePet)
{
    ShareApp app(SystemClock::instance());
    app.show();
    ASSERT_TRUE(test::waitUntil([&] { return app.sheet() && app.sheet()->gif(); }, 60000));
    // The preview shows the clip's first frame once its player has decoded it.
    const auto preview = [&] { return colours(app.grab().toImage().copy(QRect(110, 50, 200, 200))); };
    EXPECT_TRUE(test::waitUntil([&] { return preview() > 200; }, 10000)) << "the preview plays the pet's clip";
    EXPECT_TRUE(app.sheet()->shareGifButton()->isEnabled());
}

}
}
