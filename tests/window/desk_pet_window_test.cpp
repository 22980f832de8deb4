#include "tests/support/clicks.h"
#include "tests/support/event_loop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::click;
using test::PressCounter;

// Starts the pet program on a data folder of its own and waits until its pet is up.
[[nodiscard]] bool startPet(QProcess& pet, const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PEMMO_HOME", home.path());
    pet.setProcessEnvironment(environment);
    pet.setProcessChannelMode(QProcess::MergedChannels);
    pet.start(QStringLiteral(PEMMO_BINARY_DIR "/pemmo"), {});
    if (!pet.waitForStarted(10000))
        return false;
    QByteArray output;
    while (!output.contains("desk memory:") && pet.waitForReadyRead(20000))
        output += pet.readAll();
    return output.contains("desk memory:");
}

// The pet program as a user starts it for the first time, over a window that counts the
// clicks reaching it. A first start puts the 75-point pet in the middle of the first screen.
class DeskPetWindow : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        centre = QRectF(screen).center();
        below.setGeometry(screen);
        below.show();
        ASSERT_TRUE(test::waitUntil([&] { return below.isVisible(); }));
        test::spinEvents(200);
        ASSERT_TRUE(startPet(pet, home));
    }
    void TearDown() override
    {
        if (pet.state() == QProcess::NotRunning)
            return;
        pet.terminate();
        EXPECT_TRUE(pet.waitForFinished(20000));
    }

    // Whether a click near that point stays with the pet's window, once its hot area is set.
    bool staysWithThePet(QPoint at)
    {
        int tries = 0;
        return test::waitUntil(
            [&] {
                const int before = below.presses;
                click(at + QPoint(tries++ % 3, 0));
                return !test::waitUntil([&] { return below.presses > before; }, 400);
            },
            10000);
    }
    bool reachesBelow(QPoint at)
    {
        const int before = below.presses;
        return click(at) && test::waitUntil([&] { return below.presses > before; }, 3000);
    }

    static constexpr double half = 75.0 / 2;
    QRect screen;
    QPointF centre;
    PressCounter below;
    QTemporaryDir home;
    QProcess pet;
};

// The desk around the pet lets clicks through to the windows below.
TEST_F(DeskPetWindow, ThePetStandsOnTheFirstScreenAndLetsClicksAroundItThrough)
{
    EXPECT_TRUE(staysWithThePet(centre.toPoint() + QPoint(5, 5))) << "a click on the pet went through to the window below";
    // Three points beside the pet, the click reaches the window below.
    for (const QPoint at : { QPoint(int(centre.x() + half + 3), int(centre.y())), QPoint(int(centre.x()), int(centre.y() - half - 3)),
             QPoint(screen.left() + 20, screen.top() + 20) })
        EXPECT_TRUE(reachesBelow(at)) << at.x() << "," << at.y();
}

// A right click on the pet opens its menu; a size picked there with the keyboard
// shrinks the pet, so a point that was on it now lets clicks through.
TEST_F(DeskPetWindow, ARightClickOpensThePetsMenuAndASizePickedThereResizesIt)
{
    // A 50-point pet keeps the 75-point pet's top-left corner.
    const QPoint onlyOnTheLargerPet = centre.toPoint() + QPoint(25, -30);
    ASSERT_TRUE(staysWithThePet(onlyOnTheLargerPet)) << "the point is not on the pet to begin with";

    ASSERT_EQ(QProcess::execute("xdotool",
                  { "mousemove", "--sync", QString::number(centre.x() - 5), QString::number(centre.y() + 5), "click", "3" }),
        0);
    test::spinEvents(700);
    // Room…, Share a Clip…, Character, Size; into the sizes, where Small comes first.
    ASSERT_EQ(QProcess::execute("xdotool", { "key", "--delay", "80", "Down", "Down", "Down", "Down", "Right", "Return" }), 0);
    test::spinEvents(500);
    EXPECT_TRUE(reachesBelow(onlyOnTheLargerPet + QPoint(0, 1))) << "the pet did not shrink";
}

}
}
