/*
 * Plays the screen saver's part on the session bus by sending its ActiveChanged signal, first true
 * and then false, and checks that a SessionEvents object in the same process emits one paused and
 * one resumed.
 */
#include "toolkit/session_events.h"

#include "tests/support/event_loop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The screen saver's turns on the session bus become pauses and resumes.
TEST(SessionEvents, ScreenSaverTurnsPauseAndResume)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (make test runs inside dbus-run-session)";
    // The listener and both spies exist before the first send, since a bus signal is not kept for
    // those who subscribe later.
    SessionEvents events;
    QSignalSpy paused(&events, &SessionEvents::paused);
    QSignalSpy resumed(&events, &SessionEvents::resumed);
    for (const bool active : { true, false }) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
            "ActiveChanged");
        signal << active;
        ASSERT_TRUE(bus.send(signal));
    }
    EXPECT_TRUE(test::waitUntil([&] { return paused.count() == 1 && resumed.count() == 1; }));
}

}
}
