/*
 * Runs an engine in a child process and ties the process and its socket into one lifetime. start()
 * listens on a fresh path first, then launches the child with that path in its environment; the
 * first connection is handed to the messenger and listening stops. A normal exit, a kill and a
 * failed launch all meet in processEnded(), where m_finished lets the shutdown run once. An object
 * serves for one start only.
 */
#include "toolkit/child_engine.h"

#include "toolkit/stream_socket.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QUuid>

namespace pemmo {

namespace {

// Unique per child, so several children and several hosts never meet on one name.
QString uniqueServerPath()
{
    // arg() binds to the literal before the plus joins it, so a percent sign in the temp path is
    // not taken for a placeholder.
    return QDir::tempPath() + QStringLiteral("/pemmo-engine-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128));
}

}

ChildEngine::ChildEngine(EntryPoint entryPoint, std::vector<std::string> arguments, QString program, QObject* parent)
    : QObject(parent)
    , m_entryPoint(entryPoint)
    , m_arguments(std::move(arguments))
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_graceTimer.setSingleShot(true);
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            qWarning("Engine: the %s engine did not close in time; ending it", entryPointName(m_entryPoint).data());
            m_process.kill();
        }
    });
    connect(&m_messenger, &SocketMessenger::disconnected, this, &ChildEngine::windowGone);
    connect(&m_process, &QProcess::finished, this, &ChildEngine::processEnded);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished signal when a launch fails, so the ending is reported from
        // here.
        if (error == QProcess::FailedToStart) {
            qWarning("Engine: cannot start %s: %s", qPrintable(m_program), qPrintable(m_process.errorString()));
            processEnded();
        }
    });
}

ChildEngine::~ChildEngine()
{
    // Must precede the kill: waitForFinished() can emit finished, which would run processEnded()
    // during destruction.
    disconnect(&m_process, nullptr, this, nullptr);
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(defaultGraceMs);
    }
}

bool ChildEngine::start()
{
    if (m_server || m_finished)
        return false;
    m_server = new StreamListener(this);
    // Only this user may connect; the first connection is the child, any later one is refused.
    connect(m_server, &StreamListener::newConnection, this, &ChildEngine::acceptConnection);
    if (!m_server->listenAt(uniqueServerPath())) {
        qWarning("Engine: cannot listen for the %s engine: %s", entryPointName(m_entryPoint).data(),
            qPrintable(m_server->errorString()));
        // Here start() returning false is the only report: finished() is not emitted, and m_server
        // stays set, so a retry returns false too.
        m_finished = true;
        m_messenger.detach();
        return false;
    }

    QStringList arguments { QStringLiteral("--engine"), QString::fromUtf8(entryPointName(m_entryPoint)) };
    for (const std::string& argument : m_arguments)
        arguments << QString::fromStdString(argument);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(engineServerVariable), m_server->path());
    m_process.setProcessEnvironment(environment);
    m_process.start(m_program, arguments);
    return true;
}

void ChildEngine::raise()
{
    m_messenger.sendControl(QStringLiteral("raise"));
}

void ChildEngine::close(int graceMs)
{
    m_messenger.sendControl(QStringLiteral("close"));
    // A process still starting counts as running. Calling close() again restarts the grace period.
    if (isRunning())
        m_graceTimer.start(graceMs);
}

void ChildEngine::acceptConnection()
{
    while (StreamSocket* const socket = m_server->nextPendingConnection()) {
        // Closing the listener does not end this loop, so a second connection already waiting is
        // turned away here.
        if (m_messenger.isConnected() || m_messenger.isGone()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_messenger.attach(socket);
        m_server->close();
        emit connected();
    }
}

void ChildEngine::processEnded()
{
    if (m_finished)
        return;
    // Set before detach(), so a nested call returns at the check above.
    m_finished = true;
    m_graceTimer.stop();
    if (m_server)
        m_server->close();
    m_messenger.detach();
    // Later, so a failed start never reports inside the caller's start().
    QMetaObject::invokeMethod(this, &ChildEngine::finished, Qt::QueuedConnection);
}

}
