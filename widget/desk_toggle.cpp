#include "widget/desk_toggle.h"

#include "host/desk_bus_names.h"

#include <QDBusMessage>

namespace pemmo {

bool sendDeskToggle(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    return bus.send(QDBusMessage::createSignal(
        QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface), QString::fromLatin1(deskBus::toggleSignal)));
}

}
