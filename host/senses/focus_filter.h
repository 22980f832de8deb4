#pragma once

#include "host/call_budget.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

namespace pemmo {

class Clock;
class DoNotDisturb;

// Lets the desktop's quiet time put the pet to sleep. The pet sleeps while the
// desktop's do-not-disturb is on, and anything on the session bus (a desktop's focus
// mode, a user's script) may say so itself with SetFocusSleep(bool) on the pet's bus
// name; the last word holds. The choice is only written to the host setting
// `deskFocusQuiet`, which the quiet state and the status menu read. Callers on the bus
// share a budget of calls: beyond it a call is refused, so no program can keep the pet
// busy with them.
class FocusFilter : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    struct Setting {
        std::function<bool()> read;
        std::function<void(bool)> write;
    };

    // `doNotDisturb` may be null where the desktop has no switch we know; it and the
    // clock are borrowed.
    FocusFilter(Setting focusQuiet, DoNotDisturb* doNotDisturb, const Clock& clock, QObject* parent = nullptr);

    // Offers SetFocusSleep on the bus under the pet's name; false (with a log line) when
    // the name or the object is taken, as by a second running pet.
    bool offer(QDBusConnection bus);

    // Writes the choice.
    void setFocusSleep(bool sleep);
    // Takes the call from the bus being answered out of the budget; when it is spent,
    // answers the caller with an error instead and is false (said once a burst).
    [[nodiscard]] bool admitsBusCall();
    // How the choice shows: "Pet sleeps" or "Pet stays awake".
    QString display() const;

    // A focus mode sets the choice when it starts and ends: a few calls at once, and one
    // a second after, are more than any needs.
    static constexpr int busBurst = 8;
    static constexpr std::int64_t busRefillMs = 1000;

private:
    Setting m_focusQuiet;
    const Clock& m_clock;
    CallBudget m_busCalls { busBurst, busRefillMs };
    bool m_saidSpent = false;
};

// The D-Bus face of the focus filter.
class FocusFilterAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tarnwelly.pet.Focus")
    Q_CLASSINFO("D-Bus Introspection",
        "  <interface name=\"com.tarnwelly.pet.Focus\">\n"
        "    <annotation name=\"org.freedesktop.DBus.Description\" value=\"Pemmo: Puts your desk pet to sleep while this Focus is on.\"/>\n"
        "    <method name=\"SetFocusSleep\">\n"
        "      <arg name=\"sleep\" type=\"b\" direction=\"in\">\n"
        "        <annotation name=\"org.freedesktop.DBus.Description\" value=\"Put the pet to sleep\"/>\n"
        "      </arg>\n"
        "    </method>\n"
        "    <property name=\"Display\" type=\"s\" access=\"read\"/>\n"
        "  </interface>\n")
    Q_PROPERTY(QString Display READ display)
public:
    explicit FocusFilterAdaptor(FocusFilter& filter);

    QString display() const;

public slots:
    void SetFocusSleep(bool sleep);

private:
    FocusFilter& m_filter;
};

}
