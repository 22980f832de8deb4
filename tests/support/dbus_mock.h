#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pemmo::test {

// A mock D-Bus service from python3-dbusmock's templates (such as "upower"), on the
// session bus of the test run, whatever bus the real service lives on.
class DBusMock {
public:
    // `busName` is the service's name, which the fixture waits for.
    DBusMock(const QString& templateName, const QString& busName);
    ~DBusMock();
    DBusMock(const DBusMock&) = delete;
    DBusMock& operator=(const DBusMock&) = delete;

    bool isRunning() const { return m_running; }
    const QString& why() const { return m_why; }

private:
    QProcess m_mock;
    bool m_running = false;
    QString m_why;
};

}
