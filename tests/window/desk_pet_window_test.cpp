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

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// xdotool waits long for a pointer that is already where it is sent: the test never
// clicks one point twice in a row, and not at the screen's middle, where the pointer starts.
bool click(QPoint at)
{
    return QProcess::execute("xdotool",
               { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1" })
        == 0;
}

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

// The pet program as a user starts it for the first time: its pet stands in the middle
// of the first screen, and the desk around it lets clicks through to the windows below.
TEST(DeskPetWindow, ThePetStandsOnTheFirstScreenAndLetsClicksAroundItThrough)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    PressCounter below;
    below.setGeometry(screen);
    below.show();
    ASSERT_TRUE(test::waitUntil([&] { return below.isVisible(); }));
    test::spinEvents(200);

    QTemporaryDir home;
    QProcess pet;
    ASSERT_TRUE(startPet(pet, home));

    // A first start puts the 75-point pet in the middle of the first screen.
    const QPointF centre = QRectF(screen).center();
    const double half = 75.0 / 2;
    // A click on the pet stays with the pet's window.
    int tries = 0;
    const bool stayedWithThePet = test::waitUntil(
        [&] {
            const int before = below.presses;
            click(centre.toPoint() + QPoint(5 + tries++ % 3, 5));
            return !test::waitUntil([&] { return below.presses > before; }, 400);
        },
        10000);
    EXPECT_TRUE(stayedWithThePet) << "a click on the pet went through to the window below";

    // Three points beside the pet, the click reaches the window below.
    for (const QPoint at : { QPoint(int(centre.x() + half + 3), int(centre.y())), QPoint(int(centre.x()), int(centre.y() - half - 3)),
             QPoint(screen.left() + 20, screen.top() + 20) }) {
        const int before = below.presses;
        ASSERT_TRUE(click(at)) << "xdotool failed";
        EXPECT_TRUE(test::waitUntil([&] { return below.presses > before; }, 3000)) << at.x() << "," << at.y();
    }

    pet.terminate();
    EXPECT_TRUE(pet.waitForFinished(20000));
}

// A right click on the pet opens its menu; a size picked there with the keyboard
// shrinks the pet, so a point that was on it now lets clicks through.
TEST(DeskPetWindow, ARightClickOpensThePetsMenuAndASizePickedThereResizesIt)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    PressCounter below;
    below.setGeometry(screen);
    below.show();
    ASSERT_TRUE(test::waitUntil([&] { return below.isVisible(); }));

    QTemporaryDir home;
    QProcess pet;
    ASSERT_TRUE(startPet(pet, home));
    // The 75-point pet stands in the middle; a 50-point pet keeps its top-left corner.
    const QPoint centre = QRectF(screen).center().toPoint();
    const QPoint onlyOnTheLargerPet = centre + QPoint(25, -30);
    int tries = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const int before = below.presses;
            click(onlyOnTheLargerPet + QPoint(tries++ % 3, 0));
            return !test::waitUntil([&] { return below.presses > before; }, 400);
        },
        10000))
        << "the point is not on the pet to begin with";

    ASSERT_EQ(QProcess::execute("xdotool",
                  { "mousemove", "--sync", QString::number(centre.x() - 5), QString::number(centre.y() + 5), "click", "3" }),
        0);
    test::spinEvents(700);
    // Room…, Character, Size; into the sizes, where Small comes first.
    ASSERT_EQ(QProcess::execute("xdotool", { "key", "--delay", "80", "Down", "Down", "Down", "Right", "Return" }), 0);
    test::spinEvents(500);

    const int before = below.presses;
    ASSERT_TRUE(click(onlyOnTheLargerPet + QPoint(0, 1)));
    EXPECT_TRUE(test::waitUntil([&] { return below.presses > before; }, 3000)) << "the pet did not shrink";

    pet.terminate();
    EXPECT_TRUE(pet.waitForFinished(20000));
}

}
}
