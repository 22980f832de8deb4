#include "tests/support/clicks.h"
#include "tests/support/event_loop.h"
#include "tests/support/pemmo_process.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::click;
using test::PressCounter;

// Presses at `from`, moves the pointer by `by` in steps of 10 points, rests, and lets go.
bool drag(QPoint from, QPoint by)
{
    QStringList args { "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1" };
    const int steps = std::max(std::abs(by.x()), std::abs(by.y())) / 10;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + by * i / steps;
        args << "mousemove" << "--sync" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.02";
    }
    // The hand rests before it lets go, so the pet is put down rather than thrown.
    args << "sleep" << "0.5" << "mouseup" << "1";
    return QProcess::execute("xdotool", args) == 0;
}

// How many windows of the pet program show: its desk window, and a menu while one is open.
int petWindowsShown()
{
    QProcess search;
    search.start("xdotool", { "search", "--onlyvisible", "--class", "^pemmo$" });
    search.waitForFinished(5000);
    return static_cast<int>(search.readAllStandardOutput().count('\n'));
}

// The screen's pixels in a square of `side` around a point.
QImage patch(QPoint centre, int side = 30)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, centre.x() - side / 2, centre.y() - side / 2, side, side)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per channel, 0..255.
double difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
        ASSERT_TRUE(test::startPemmo(pet, home));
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
            test::patientMs);
    }
    bool reachesBelow(QPoint at)
    {
        const int before = below.presses;
        return click(at) && test::waitUntil([&] { return below.presses > before; }, 3000);
    }
    // Whether clicks at that point reach the window below within a while: the pet's window
    // takes its new shape when the pet program gets its turn.
    bool comesToReachBelow(QPoint at)
    {
        return test::waitUntil([&] { return reachesBelow(at); }, test::patientMs);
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

    const int shownBefore = petWindowsShown();
    ASSERT_EQ(QProcess::execute("xdotool",
                  { "mousemove", "--sync", QString::number(centre.x() - 5), QString::number(centre.y() + 5), "click", "3" }),
        0);
    // A loaded machine may take a while to open the menu; keys sent before it shows are lost.
    ASSERT_TRUE(test::waitUntil([&] { return petWindowsShown() > shownBefore; }, test::patientMs)) << "no menu opened";
    test::spinEvents(200);
    // Room…, Share a Clip…, Character, Size; into the sizes, where Small comes first.
    ASSERT_EQ(QProcess::execute("xdotool", { "key", "--delay", "80", "Down", "Down", "Down", "Down", "Right", "Return" }), 0);
    EXPECT_TRUE(comesToReachBelow(onlyOnTheLargerPet + QPoint(0, 1))) << "the pet did not shrink";
}

// Pressed and dragged 200 points, the pet follows the pointer and stays where it is put
// down: its drawing and the clicks it takes are there, and the place it left lets clicks through.
TEST_F(DeskPetWindow, ADragCarriesThePetToWhereItIsPutDown)
{
    const QPoint start = centre.toPoint();
    ASSERT_TRUE(staysWithThePet(start + QPoint(5, 5))) << "the pet is not there to begin with";
    const QImage pet = patch(start);
    const QImage around = patch(start + QPoint(200, 0));
    ASSERT_GT(difference(pet, around), 10) << "the pet does not show on the screen";

    ASSERT_TRUE(drag(start + QPoint(-4, 6), QPoint(200, 0)));
    const QPoint moved = start + QPoint(200, 0);
    // The screen shows the move once the pet program and the X server have had their turns.
    const auto followed = [&] { return difference(patch(moved), pet) < difference(around, pet) / 2; };
    const auto left = [&] { return difference(patch(start), pet) > difference(around, pet) / 2; };
    test::waitUntil([&] { return followed() && left(); }, test::patientMs);
    EXPECT_TRUE(followed()) << "the drawing did not follow";
    EXPECT_TRUE(left()) << "the drawing stayed behind";
    EXPECT_TRUE(staysWithThePet(moved + QPoint(-5, 5))) << "the pet takes no clicks where it was put down";
    EXPECT_TRUE(reachesBelow(start + QPoint(3, -5))) << "the place it left still takes clicks";
}

}
}
