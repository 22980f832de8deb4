#include "widget/desk_toggle.h"

#include "host/desk_bus_names.h"

#include <QDBusMessage>

namespace pemmo {

namespace {

// How long the bus may take to confirm it has the signal.
constexpr int confirmLimitMs = 2000;

}

bool sendDeskToggle(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    if (!bus.send(QDBusMessage::createSignal(
            QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface), QString::fromLatin1(deskBus::toggleSignal))))
        return false;
    // Sending only queues the signal; a program that ends right after (the launcher's
    // action) would take it along unsent. The bus answers calls in the order they came,
    // so its answer to one more means it has the signal.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, confirmLimitMs);
    return true;
}

}
