/*
 * Turns a D-Bus signal into toggled() while the budget lasts: listen() connects onToggle(), which
 * spends one of m_toggles for a signal and drops the signal when none is left.
 */
#include "host/toggle_listener.h"

#include "host/desk_bus_names.h"
#include "toolkit/clock.h"

#include <utility>

namespace pemmo {

ToggleListener::ToggleListener(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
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
    if (!m_toggles.take(m_clock.monotonicMs())) {
        // Warns once per flood: exchange returns the old flag, so later refusals stay silent until
        // a toggle gets through.
        if (!std::exchange(m_saidSpent, true))
            qWarning("Host: the pet is shown and hidden more often than a hand can; the rest is let go for a while");
        return;
    }
    m_saidSpent = false;
    emit toggled();
}

}
