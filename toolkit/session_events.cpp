/*
 * Turns D-Bus signals from logind and the screen saver into two Qt signals, paused and resumed.
 * The constructor makes all the subscriptions, and each slot only translates one source. No state
 * is kept between them, so when two sources report the same turn the receiver gets the signal
 * twice.
 */
#include "toolkit/session_events.h"

#include <QDBusConnection>

namespace pemmo {

namespace {

constexpr auto login1 = "org.freedesktop.login1";

}

SessionEvents::SessionEvents(QObject* parent)
    : QObject(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // SLOT() matches by text at run time, so a renamed slot or changed argument type still
        // compiles but is never called.
        system.connect(login1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
        // logind names the caller's own session "auto".
        const QString session = QStringLiteral("/org/freedesktop/login1/session/auto");
        const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
        system.connect(login1, session, sessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
        system.connect(login1, session, sessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // The empty service name accepts the signal from whichever program on the bus sends it.
        session.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActive(bool)));
    }
}

void SessionEvents::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        emit paused();
    else
        emit resumed();
}

void SessionEvents::onScreenSaverActive(bool active)
{
    if (active)
        emit paused();
    else
        emit resumed();
}

void SessionEvents::onLock()
{
    emit paused();
}

void SessionEvents::onUnlock()
{
    emit resumed();
}

}
