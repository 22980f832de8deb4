#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pemmo::test {

// A session bus of the test's own, whose services are started with the environment
// given (a temporary HOME, say), so a service the bus starts on demand never touches
// the user's files. The bus's address is set as the process's session bus for the life
// of the fixture; libraries that connect on first use then find it.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QProcessEnvironment& servicesEnvironment);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    const QString& why() const { return m_why; }

    // A connection of the test's own to this bus, made as `name`, closed with the bus.
    // The process keeps a named connection: the bare name, used again on a later bus,
    // would reach this one.
    [[nodiscard]] QDBusConnection connect(const QString& name);
    // The name a connection to the bus at `address` is made under.
    [[nodiscard]] static QString connectionName(const QString& name, const QString& address);

private:
    QProcess m_daemon;
    QStringList m_connections;
    QString m_address;
    QByteArray m_oldAddress;
    bool m_hadOldAddress = false;
    QString m_why;
};

}
