#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace pemmo {

class DoNotDisturb;

// Lets the desktop's quiet time put the pet to sleep. The pet sleeps while the
// desktop's do-not-disturb is on, and anything on the session bus (a desktop's focus
// mode, a user's script) may say so itself with SetFocusSleep(bool) on the pet's bus
// name; the last word holds. The choice is only written to the host setting
// `deskFocusQuiet`, which the quiet state and the status menu read.
class FocusFilter : public QObject {
    Q_OBJECT
public:
    struct Setting {
        std::function<bool()> read;
        std::function<void(bool)> write;
    };

    // `doNotDisturb` may be null where the desktop has no switch we know; it is borrowed.
    FocusFilter(Setting focusQuiet, DoNotDisturb* doNotDisturb, QObject* parent = nullptr);

    // Offers SetFocusSleep on the bus under the pet's name; false (with a log line) when
    // the name or the object is taken, as by a second running pet.
    bool offer(QDBusConnection bus);

    // Writes the choice.
    void setFocusSleep(bool sleep);
    // How the choice shows: "Pet sleeps" or "Pet stays awake".
    QString display() const;

private:
    Setting m_focusQuiet;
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
