#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pemmo::test {

// A private PulseAudio server with one null sink, reached through its own socket in a
// temporary folder. Sets PULSE_SERVER for the life of the fixture, so the program's own
// clients and the helpers below find it.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when the server could not start (no pulseaudio installed); `why` says what.
    bool isRunning() const { return m_running; }
    const QString& why() const { return m_why; }

    // Ends the server, as when it crashes or the user's session restarts it.
    void stop();
    // Starts it again on the same socket; true once it answers.
    bool start();

    // Starts a client that plays silence (or records, with `record`) until the fixture
    // ends, its stream named with the given program binary; false when it did not start.
    bool startStream(const QString& binary, bool record);
    // Waits until the server lists `count` streams of the kind.
    bool waitForStreams(int count, bool record);

private:
    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_clients;
    QByteArray m_oldServer;
    bool m_hadOldServer = false;
    bool m_running = false;
    QString m_why;
};

}
