#pragma once

#include "tests/support/event_loop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

namespace pemmo::test {

// How long a pet or one of its windows may take to come up under a test.
inline constexpr int startTimeoutMs = patientMs;

// The visible windows of that name on the X server, by xdotool; only those of the
// process `pid` when it is not 0.
QStringList visibleWindows(const QString& name, qint64 pid = 0);
// A window's size, by xdotool.
QSize windowSize(const QString& window);

// Starts the pet program on the data folder `home` with its output merged into `pet`,
// and waits until the desk has loaded the pet; false when it never got that far. What
// it said until then goes to `said` when given; `wrapper` is a command line the
// program is started at the end of (as `env` or `unshare` start a program).
[[nodiscard]] bool startPemmo(QProcess& pet, const QTemporaryDir& home, QByteArray* said = nullptr, const QStringList& wrapper = {});
// The program's path.
QString pemmoPath();

// A pet of its own data folder, running as the user starts it, on the session bus the
// test process has (a private one, when the test made one).
class PemmoProcess {
public:
    PemmoProcess();
    ~PemmoProcess();
    PemmoProcess(const PemmoProcess&) = delete;
    PemmoProcess& operator=(const PemmoProcess&) = delete;

    // Runs `pemmo` again on the same data folder; its exit code.
    int again(const QStringList& arguments);

    bool isRunning() const { return m_pet.state() == QProcess::Running; }
    qint64 pid() const { return m_pet.processId(); }
    // This pet's window is visible; other tests' pets do not count.
    bool shown() const;
    // Shown, and holding its name on the session bus: it has taken everything it listens
    // for there, so a toggle sent now reaches it.
    bool ready() const;

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_pet;
};

}
