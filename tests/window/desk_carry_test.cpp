// A pet carried across a desktop without a compositing manager, looked at again and again
// from another client while it moves: the window's shape and its pixels reach the screen
// together, so no look catches the one without the other.

#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"
#include "toolkit/x11_render_pictures.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

constexpr QRgb desktop = qRgb(40, 120, 200);
// The pet stands in the middle of the screen, and is carried along this strip.
constexpr QSize screenSize(1366, 768);
constexpr QRect strip(560, 270, 560, 230);

// What a look at the screen finds: pure black pixels, where a window that cannot be
// composited shows a transparent pixel inside its shape (as it does while its shape and its
// pixels disagree), and pixels of the pet, where the desktop does not show.
struct Look {
    int black = 0;
    int pet = 0;
};

Look lookAt(const QImage& screen)
{
    Look look;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = row[x] & 0xFFFFFF;
            look.black += pixel == 0 ? 1 : 0;
            look.pet += pixel != (desktop & 0xFFFFFF) ? 1 : 0;
        }
    }
    return look;
}

// Drags from the middle of the screen 300 pixels to the right and back, a few pixels at a
// time, as a hand carries the pet.
QStringList carry()
{
    QStringList steps { "mousemove", "683", "384", "mousedown", "1" };
    for (const int way : { 5, -5 }) {
        for (int i = 0; i < 60; ++i)
            steps << "mousemove_relative" << "--" << QString::number(way) << "0" << "sleep" << "0.025";
    }
    return steps << "sleep" << "0.3" << "mouseup" << "1";
}

TEST(DeskCarry, ACarriedPetShowsWholeInEveryLookWithoutACompositingManager)
{
    for (const bool composed : { true, false }) {
        const std::string path = composed ? "composed on the server" : "painted on the client";
        OwnDisplay display(screenSize, OwnDisplay::Manager::none);
        if (!display.isRunning())
            GTEST_SKIP() << display.why().toStdString();
        test::XScreen screen(display.name());
        ASSERT_TRUE(screen.isOpen());
        screen.paintDesktop(desktop);
        const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
        const test::ScopedEnv drawn(X11RenderPictures::drawnVariable, composed ? QByteArray() : QByteArray("1"));
        test::PemmoProcess pet;
        ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
        ASSERT_TRUE(test::waitUntil([&] { return lookAt(screen.grab(strip)).pet > 1000; }, startTimeoutMs))
            << "the pet never appeared on the screen";
        test::spinEvents(500);
        const Look still = lookAt(screen.grab(strip));
        ASSERT_LT(still.black, 50) << path << ": the window shows black where it is clear";

        // Without the two arriving together, about one look in a hundred caught them apart.
        constexpr int enoughLooks = 500;
        int looks = 0;
        int broken = 0;
        int missing = 0;
        while (looks < enoughLooks) {
            QProcess hand;
            hand.setProcessEnvironment(display.environment());
            hand.start("xdotool", carry());
            ASSERT_TRUE(hand.waitForStarted(startTimeoutMs));
            while (!hand.waitForFinished(0)) {
                const Look look = lookAt(screen.grab(strip));
                ++looks;
                broken += look.black >= 50 ? 1 : 0;
                missing += look.pet < still.pet / 2 ? 1 : 0;
            }
            ASSERT_EQ(hand.exitCode(), 0);
        }
        EXPECT_EQ(broken, 0) << path << ": " << broken << " of " << looks << " looks showed black inside the window";
        EXPECT_EQ(missing, 0) << path << ": " << missing << " of " << looks << " looks showed less than half the pet";
    }
}

}
}
