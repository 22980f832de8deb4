#pragma once

#include "toolkit/engine.h"
#include "toolkit/socket_messenger.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace pemmo {
class StreamListener;
}

namespace pemmo {

// Names the local server a child engine connects back to.
inline constexpr char engineServerVariable[] = "PEMMO_ENGINE_SERVER";

// The host's handle on an engine running as a child process of the same program
// (`<program> --engine panelMain <arguments...>`), speaking over a local socket.
class ChildEngine final : public QObject {
    Q_OBJECT
public:
    // An empty program means this program itself.
    explicit ChildEngine(EntryPoint entryPoint, std::vector<std::string> arguments, QString program = {},
        QObject* parent = nullptr);
    ~ChildEngine() override;

    // Starts the process; false (with one log line) when it cannot listen for it.
    [[nodiscard]] bool start();

    // Usable at once: calls wait for the child to connect, and fail with "disconnected" once it is gone.
    BinaryMessenger& messenger() { return m_messenger; }
    bool isConnected() const { return m_messenger.isConnected(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }

    // Brings the child's window to the front.
    void raise();
    // Asks the child to close its window, and ends the process if it has not after the grace period.
    void close(int graceMs = defaultGraceMs);

    static constexpr int defaultGraceMs = 3000;

signals:
    void connected();
    // Emitted once, when the child hung up (it does as it ends) or its process ended,
    // whichever comes first, and before finished(): its window is gone, and a window asked
    // for from now on needs a new engine.
    void windowGone();
    // Emitted once, when the process has ended for whatever reason.
    void finished();

private:
    void acceptConnection();
    void processEnded();

    EntryPoint m_entryPoint;
    std::vector<std::string> m_arguments;
    QString m_program;
    QProcess m_process;
    StreamListener* m_server = nullptr;
    SocketMessenger m_messenger;
    QTimer m_graceTimer;
    bool m_finished = false;
};

}
