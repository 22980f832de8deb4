#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

// The window a pointer at `at` is over, by xdotool; the window manager's frame when it
// draws one.
QString windowAt(const OwnDisplay& display, QPoint at)
{
    const std::optional<QString> pointer = display.run(QStringLiteral("xdotool"),
        { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "getmouselocation", "--shell" });
    const QRegularExpressionMatch window
        = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(pointer.value_or(QString()));
    return window.hasMatch() ? window.captured(1) : QString();
}

// Whether `window` is `client` or the window manager's frame around it.
bool isOrHolds(const OwnDisplay& display, const QString& window, const QString& client)
{
    if (window == client)
        return true;
    const std::optional<QString> tree = display.run(QStringLiteral("xwininfo"), { "-children", "-id", window });
    const QString clientId = QStringLiteral("0x") + QString::number(client.toULongLong(), 16);
    return tree && tree->contains(clientId + QLatin1Char(' '));
}

// Returns once the window manager has handled every event it was sent before: it handles
// them in order, and a change of the number of desktops shows on the root window.
bool windowManagerCaughtUp(const OwnDisplay& display)
{
    const QRegularExpression count(QStringLiteral("= (\\d+)"));
    const auto desktops = [&] {
        const std::optional<QString> root = display.run(QStringLiteral("xprop"), { "-root", "_NET_NUMBER_OF_DESKTOPS" });
        const QRegularExpressionMatch match = count.match(root.value_or(QString()));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const int wanted = desktops() + 1;
    return display.run(QStringLiteral("xdotool"), { "set_num_desktops", QString::number(wanted) })
        && test::waitUntil([&] { return desktops() == wanted; }, startTimeoutMs);
}

// Under a window manager that gives the focus to the window clicked, as most do: the user
// types in a window, taps the pet, and goes on typing in that window.
TEST(DeskFocus, ATapOnThePetLeavesTheKeyboardWithTheWindowTypedIn)
{
    OwnDisplay display(QSize(1366, 768), OwnDisplay::Manager::openbox);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    const test::XScreen screen(display.name());
    ASSERT_TRUE(screen.isOpen());

    display.start(QStringLiteral("xev"), { "-name", "Typing", "-geometry", "300x200+40+40" });
    QString typing;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QStringList found = display.windowsNamed(QStringLiteral("Typing"));
            typing = found.isEmpty() ? QString() : found.front();
            if (typing.isEmpty())
                return false;
            // The user clicks into the window to type in it.
            if (display.focusedWindow() != typing)
                (void)display.run(QStringLiteral("xdotool"), { "mousemove", "--sync", "190", "140", "click", "1" });
            return display.focusedWindow() == typing;
        },
        startTimeoutMs))
        << "the window to type in (" << typing.toStdString() << ") never took the keyboard; "
        << display.focusedWindow().value_or(QStringLiteral("no window")).toStdString() << " has it";

    test::PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
    const QStringList desks = display.windowsNamed(QStringLiteral("Pemmo"));
    ASSERT_FALSE(desks.isEmpty());
    const QString desk = desks.front();
    // The tap lands in the middle of the area the pet takes clicks in, once it takes them.
    QPoint body;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QRect takes = screen.inputBounds(desk.toUInt());
            body = takes.center();
            return !takes.isEmpty() && isOrHolds(display, windowAt(display, body), desk);
        },
        startTimeoutMs))
        << "the pet never took clicks";
    ASSERT_TRUE(display.run(QStringLiteral("xdotool"), { "click", "1" }));
    ASSERT_TRUE(windowManagerCaughtUp(display));
    EXPECT_EQ(display.focusedWindow().value_or(QString()).toStdString(), typing.toStdString()) << "the tap took the keyboard";
}

}
}
