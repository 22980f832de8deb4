#pragma once

#include <QDBusConnection>

namespace pemmo {

// Asks the running pet to hide when visible, or show when hidden: one signal on the
// session bus, which nobody hears when the pet is not running. Returns once the bus has
// the signal, so a program may end right after. False only when there is no session bus
// to send on.
bool sendDeskToggle(QDBusConnection bus);

}
