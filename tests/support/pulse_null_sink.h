#pragma once

#include "tests/support/event_loop.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace pemmo::test {

// A private PulseAudio server whose only output is a null sink named "pemmo_test",
// reached through a socket in a temporary folder; what plays there can be recorded
// from the sink's monitor. Nothing reaches a real sound card.
class PulseNullSink {
public:
    PulseNullSink()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            m_problem = "pulseaudio is not installed";
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_folder.filePath(QStringLiteral("runtime")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(program,
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
                QStringLiteral("--load=module-null-sink sink_name=pemmo_test"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socketPath() });
        if (!m_daemon.waitForStarted(5000)) {
            m_problem = "pulseaudio did not start";
            return;
        }
        if (!waitUntil([this] { return QFile::exists(socketPath()) || m_daemon.state() == QProcess::NotRunning; }, 10000)
            || m_daemon.state() == QProcess::NotRunning) {
            m_problem = "pulseaudio ended or never opened its socket";
        }
    }
    ~PulseNullSink()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(1000);
        }
    }
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    // Why the server is not there; none when it runs.
    const std::optional<std::string>& problem() const { return m_problem; }
    // The PULSE_SERVER value of this server.
    QString server() const { return QStringLiteral("unix:") + socketPath(); }
    QString socketPath() const { return m_folder.filePath(QStringLiteral("native")); }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    std::optional<std::string> m_problem;
};

}
