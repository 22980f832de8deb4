#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_oldAddress;
    bool m_hadOldAddress = false;
    QString m_why;
};

}
