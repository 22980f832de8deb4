#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pemmo::test {

// A mock D-Bus service of python3-dbusmock: from one of its templates (such as "upower"),
// on the session bus of the test run, whatever bus the real service lives on; or a plain
// one on the bus a test names, whose methods and properties the test adds.
class DBusMock {
public:
    // `busName` is the service's name, which the fixture waits for.
    DBusMock(const QString& templateName, const QString& busName);
    // `busName` with one object at `path` of `interface`, on the bus of `bus` (the
    // session bus this process's environment names).
    DBusMock(const QString& busName, const QString& path, const QString& interface, QDBusConnection bus);
    ~DBusMock();
    DBusMock(const DBusMock&) = delete;
    DBusMock& operator=(const DBusMock&) = delete;

    bool isRunning() const { return m_running; }
    const QString& why() const { return m_why; }

    // Gives the object a method (or replaces it) whose Python `code` sets `ret`; false
    // when the mock refused it.
    [[nodiscard]] bool addMethod(const QString& interface, const QString& name, const QString& inSignature,
        const QString& outSignature, const QString& code);
    // Gives the object properties of `interface`; false when the mock refused them.
    [[nodiscard]] bool addProperties(const QString& interface, const QVariantMap& properties);

private:
    void start(const QStringList& arguments, const QString& busName);
    [[nodiscard]] bool tellMock(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QString m_busName;
    QString m_path;
    QProcess m_mock;
    bool m_running = false;
    QString m_why;
};

}
