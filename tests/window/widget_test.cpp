/*
 * Presses the widget's button twice and then runs pemmo-widget --toggle, waiting after each for a
 * pet in another process to hide or show; each step starts from the visibility the last one left:
 * shown, hidden, shown, hidden.
 */
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/private_session_bus.h"
#include "widget/desk_toggle.h"
#include "widget/widget_window.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Widget, EachPressShowsOrHidesTheRunningPet)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // A bus of its own: no other test's pet hears these toggles.
    test::PrivateSessionBus session(QProcessEnvironment::systemEnvironment());
    if (!session.isRunning())
        GTEST_SKIP() << "no session bus: " << session.why().toStdString();
    // Declared after the bus, so the pet is destroyed before it.
    test::PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil([&] { return pet.ready(); }, test::startTimeoutMs)) << "the pet's window never showed, or it never took its bus name";

    const QDBusConnection bus = session.connect(QStringLiteral("the-widget"));
    // The callback holds the connection by reference, so the connection has to outlive the widget.
    WidgetWindow widget(QImage(), [&] { sendDeskToggle(bus); });
    widget.button().click();
    // Waiting here keeps the next check honest: without it, a pet not yet hidden would already
    // pass as shown.
    EXPECT_TRUE(test::waitUntil([&] { return !pet.shown(); }, test::startTimeoutMs)) << "the press did not hide the pet";
    widget.button().click();
    EXPECT_TRUE(test::waitUntil([&] { return pet.shown(); }, test::startTimeoutMs)) << "the second press did not show it";

    // The launcher's action, from the program itself.
    EXPECT_EQ(QProcess::execute(QStringLiteral(PEMMO_BINARY_DIR "/pemmo-widget"), { QStringLiteral("--toggle") }), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !pet.shown(); }, test::startTimeoutMs)) << "pemmo-widget --toggle did not hide it";
    // Being hidden must not come from the pet having ended.
    EXPECT_TRUE(pet.isRunning());
}

}
}
