#include "tests/support/dbus_mock.h"

#include "tests/support/event_loop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace pemmo::test {

namespace {

// The system's own interpreter, which has the Debian module; not a user's other Python.
constexpr const char* python = "/usr/bin/python3";

}

DBusMock::DBusMock(const QString& templateName, const QString& busName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_why = QStringLiteral("no session bus (run the tests inside dbus-run-session)");
        return;
    }
    if (!QFileInfo::exists(QString::fromLatin1(python))) {
        m_why = QStringLiteral("no /usr/bin/python3");
        return;
    }
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(QString::fromLatin1(python), { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), QStringLiteral("--template"), templateName });
    if (!m_mock.waitForStarted(5000)) {
        m_why = QStringLiteral("python3-dbusmock did not start");
        return;
    }
    waitUntil([&] { return m_mock.state() != QProcess::Running || bus.interface()->isServiceRegistered(busName).value(); }, 15000);
    m_running = m_mock.state() == QProcess::Running && bus.interface()->isServiceRegistered(busName).value();
    if (!m_running)
        m_why = QStringLiteral("python3-dbusmock did not take ") + busName + QStringLiteral(" (is python3-dbusmock installed?)");
}

DBusMock::~DBusMock()
{
    m_mock.terminate();
    if (!m_mock.waitForFinished(3000)) {
        m_mock.kill();
        m_mock.waitForFinished(3000);
    }
}

}
