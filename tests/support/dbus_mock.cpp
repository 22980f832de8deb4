/*
 * Starts python3-dbusmock as a child process and waits until the service's name shows up on the
 * bus. Both constructors go through start(), which leaves either m_running set or a reason in
 * m_why. addMethod() and addProperties() then shape the mock over D-Bus through tellMock().
 */
#include "tests/support/dbus_mock.h"

#include "tests/support/event_loop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace pemmo::test {

namespace {

// The system's own interpreter, which has the Debian module; not a user's other Python.
constexpr const char* python = "/usr/bin/python3";

}

DBusMock::DBusMock(const QString& templateName, const QString& busName)
    : m_bus(QDBusConnection::sessionBus())
{
    // m_busName and m_path stay empty here, so tellMock() has no object to address: adding methods
    // or properties belongs to the other constructor.
    start({ QStringLiteral("--template"), templateName }, busName);
}

DBusMock::DBusMock(const QString& busName, const QString& path, const QString& interface, QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_busName(busName)
    , m_path(path)
{
    start({ busName, path, interface }, busName);
}

void DBusMock::start(const QStringList& arguments, const QString& busName)
{
    if (!m_bus.isConnected()) {
        m_why = QStringLiteral("no session bus (run the tests inside dbus-run-session)");
        return;
    }
    if (!QFileInfo::exists(QString::fromLatin1(python))) {
        m_why = QStringLiteral("no /usr/bin/python3");
        return;
    }
    // Python's own errors, such as a failed import, appear in the test's output.
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(QString::fromLatin1(python), QStringList { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session") } + arguments);
    if (!m_mock.waitForStarted(5000)) {
        m_why = QStringLiteral("python3-dbusmock did not start");
        return;
    }
    QDBusConnectionInterface* names = m_bus.interface();
    // The wait also ends when the process exits, so a missing module does not cost the full 15
    // seconds.
    waitUntil([&] { return m_mock.state() != QProcess::Running || names->isServiceRegistered(busName).value(); }, 15000);
    // The wait may have ended by exit or timeout, so both conditions are read again.
    m_running = m_mock.state() == QProcess::Running && names->isServiceRegistered(busName).value();
    if (!m_running)
        m_why = QStringLiteral("python3-dbusmock did not take ") + busName + QStringLiteral(" (is python3-dbusmock installed?)");
}

DBusMock::~DBusMock()
{
    m_mock.terminate();
    if (!m_mock.waitForFinished(3000)) {
        // A mock that ignores the polite request for three seconds is killed, then waited for so
        // that no process outlives the object.
        m_mock.kill();
        m_mock.waitForFinished(3000);
    }
}

bool DBusMock::addMethod(const QString& interface, const QString& name, const QString& inSignature,
    const QString& outSignature, const QString& code)
{
    return tellMock(QStringLiteral("AddMethod"), { interface, name, inSignature, outSignature, code });
}

bool DBusMock::addProperties(const QString& interface, const QVariantMap& properties)
{
    return tellMock(QStringLiteral("AddProperties"), { interface, properties });
}

bool DBusMock::tellMock(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, m_path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    // The call blocks until an answer or a timeout; an error reply gives false.
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}

}
