#include "host/toggle_listener.h"

#include "host/desk_bus_names.h"


namespace pemmo {

ToggleListener::ToggleListener(QObject* parent)
    : QObject(parent)
{
}

bool ToggleListener::listen(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qInfo("Host: no session bus; the widget cannot show or hide the pet");
        return false;
    }
    // Qt's D-Bus signals connect by signature text only.
    return bus.connect(QString(), QString::fromLatin1(deskBus::deskPath), QString::fromLatin1(deskBus::deskInterface),
        QString::fromLatin1(deskBus::toggleSignal), this, SLOT(onToggle()));
}

void ToggleListener::onToggle()
{
    emit toggled();
}

}
