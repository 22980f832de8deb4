/*
 * Turns the desktop's do-not-disturb and SetFocusSleep calls from the session bus into one stored
 * choice. Both ways end in setFocusSleep(), which writes the setting, so the latest one wins. Bus
 * calls come in through the adaptor and must first pass admitsBusCall(); changes of the desktop's
 * own switch are not charged to that budget. offer() has to be called before the bus can reach the
 * object.
 */
#include "host/senses/focus_filter.h"

#include "host/desk_bus_names.h"
#include "host/senses/do_not_disturb.h"
#include "toolkit/clock.h"

#include <utility>

namespace pemmo {

FocusFilter::FocusFilter(Setting focusQuiet, DoNotDisturb* doNotDisturb, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_focusQuiet(std::move(focusQuiet))
    , m_clock(clock)
{
    // Owned by this object as its child; ExportAdaptors in offer() exports the adaptors found
    // among the children.
    new FocusFilterAdaptor(*this);
    if (!doNotDisturb)
        return;
    connect(doNotDisturb, &DoNotDisturb::changed, this, &FocusFilter::setFocusSleep);
    // The desktop's state at start holds until either side speaks.
    if (const std::optional<bool> on = doNotDisturb->isOn())
        setFocusSleep(*on);
}

bool FocusFilter::offer(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qInfo("Focus: no session bus; SetFocusSleep is not offered");
        return false;
    }
    // The object is registered before the name, so a caller who finds the name also finds the
    // object behind it.
    if (!bus.registerObject(QString::fromLatin1(deskBus::path), this, QDBusConnection::ExportAdaptors)) {
        qInfo("Focus: the pet's object is taken on the session bus; SetFocusSleep is not offered");
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(deskBus::service))) {
        qInfo("Focus: %s is held on the session bus by another program, most likely the pet of another folder: "
              "SetFocusSleep calls reach that one, not this pet",
            deskBus::service);
        // Takes back the first step, so a failed offer leaves no object of ours on the connection.
        bus.unregisterObject(QString::fromLatin1(deskBus::path));
        return false;
    }
    return true;
}

void FocusFilter::setFocusSleep(bool sleep)
{
    if (m_focusQuiet.write)
        m_focusQuiet.write(sleep);
}

bool FocusFilter::admitsBusCall()
{
    // Monotonic time keeps the budget unaffected when the wall clock is set.
    if (m_busCalls.take(m_clock.monotonicMs())) {
        m_saidSpent = false;
        return true;
    }
    // The flag stays set until a call is admitted again, so a run of refused calls logs one line.
    if (!std::exchange(m_saidSpent, true))
        qWarning("Focus: SetFocusSleep is called more often than any focus mode does; calls are refused for a while");
    // The bus hands the call's context to the object it reached, whose adaptor this is.
    if (calledFromDBus())
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("SetFocusSleep is called too often; try again in a second"));
    return false;
}

QString FocusFilter::display() const
{
    // Without a read function the pet counts as awake.
    const bool sleeps = m_focusQuiet.read && m_focusQuiet.read();
    return sleeps ? QStringLiteral("Pet sleeps") : QStringLiteral("Pet stays awake");
}

FocusFilterAdaptor::FocusFilterAdaptor(FocusFilter& filter)
    : QDBusAbstractAdaptor(&filter)
    , m_filter(filter)
{
}

QString FocusFilterAdaptor::display() const
{
    return m_filter.display();
}

// A refused call leaves the setting as it was; the caller has already been sent the error by
// admitsBusCall().
void FocusFilterAdaptor::SetFocusSleep(bool sleep)
{
    if (m_filter.admitsBusCall())
        m_filter.setFocusSleep(sleep);
}

}
