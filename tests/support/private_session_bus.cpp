/*
 * Runs a dbus-daemon as a child process and makes it the process's session bus until the object
 * goes. The constructor starts the daemon, reads its address and only then changes
 * DBUS_SESSION_BUS_ADDRESS; a failed step leaves the address empty and a reason in m_why.
 * Connections are recorded by name so that the destructor can close them before it ends the
 * daemon.
 */
#include "tests/support/private_session_bus.h"

#include <QStandardPaths>

namespace pemmo::test {

PrivateSessionBus::PrivateSessionBus(const QProcessEnvironment& servicesEnvironment)
    : m_oldAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    , m_hadOldAddress(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_why = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    m_daemon.setProcessEnvironment(servicesEnvironment);
    // --nofork keeps the daemon this QProcess's own child, so terminate() reaches it; descriptor 1
    // is the standard output read below.
    m_daemon.start(daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
        m_why = QStringLiteral("dbus-daemon did not start");
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_why = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

QString PrivateSessionBus::connectionName(const QString& name, const QString& address)
{
    return name + QLatin1Char(' ') + address;
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    const QString unique = connectionName(name, m_address);
    m_connections.append(unique);
    return QDBusConnection::connectToBus(m_address, unique);
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    // Services the bus started end when it goes.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    // The flag keeps a variable that was unset from coming back as an empty one.
    if (m_hadOldAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}
