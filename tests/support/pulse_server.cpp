/*
 * Runs a pulseaudio process on a socket in a temporary folder and starts pacat clients that give
 * it streams to list. The constructor points PULSE_SERVER at that socket, and from then on every
 * pactl and pacat child finds the server through the inherited environment. Readiness and stream
 * counts are both judged by polling pactl's output. The socket path stays the same, so stop()
 * followed by start() brings the server back at the same address.
 */
#include "tests/support/pulse_server.h"

#include "tests/support/event_loop.h"

#include <QStandardPaths>

namespace pemmo::test {

namespace {

QString socketAddress(const QTemporaryDir& dir)
{
    return QStringLiteral("unix:") + dir.filePath(QStringLiteral("native"));
}

// Lines the tool prints for each stream of the kind.
int streamCount(const QString& kind)
{
    QProcess list;
    list.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("short"), kind });
    // A slow or failing pactl gives -1 and not 0, so "no answer" is never taken for "no streams".
    if (!list.waitForFinished(3000) || list.exitCode() != 0)
        return -1;
    return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

}

PulseServer::PulseServer()
    : m_program(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")))
    , m_oldServer(qgetenv("PULSE_SERVER"))
    , m_hadOldServer(qEnvironmentVariableIsSet("PULSE_SERVER"))
{
    if (m_program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        m_why = QStringLiteral("pulseaudio or pactl is not installed (tools/install-deps installs them)");
        return;
    }
    // Must come before start(), whose pactl polls inherit the variable.
    qputenv("PULSE_SERVER", socketAddress(m_dir).toUtf8());
    start();
}

bool PulseServer::start()
{
    if (m_program.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    // Off the session bus: a server there claims names only one server may hold, and the
    // next test's server, started beside it, would end at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    m_server.setProcessEnvironment(environment);
    // Merged so that the readAll() in the failure text below also holds the error output.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // -n: no configuration of the machine's; only a null sink and our socket.
    m_server.start(m_program,
        { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink"), QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_dir.filePath(QStringLiteral("native")) });
    if (!m_server.waitForStarted(5000)) {
        m_why = QStringLiteral("pulseaudio did not start");
        return false;
    }
    // A started process may not have opened its socket yet, so it counts as running only once
    // pactl lists a sink, within 10 s.
    m_running = waitUntil([&] { return streamCount(QStringLiteral("sinks")) > 0; }, 10000);
    if (!m_running)
        m_why = QStringLiteral("pulseaudio did not answer: ") + QString::fromUtf8(m_server.readAll());
    return m_running;
}

void PulseServer::stop()
{
    m_running = false;
    m_server.terminate();
    // The process has to be gone before start() can use the same QProcess again.
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(3000);
    }
}

PulseServer::~PulseServer()
{
    // The clients play or record without end, so they are killed; for one that never started this
    // does nothing.
    for (const auto& client : m_clients) {
        client->kill();
        client->waitForFinished(3000);
    }
    stop();
    if (m_hadOldServer)
        qputenv("PULSE_SERVER", m_oldServer);
    else
        qunsetenv("PULSE_SERVER");
}

bool PulseServer::startStream(const QString& binary, bool record)
{
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With `binary` "game" the stream carries application.process.binary=game in place of pacat's
    // own name.
    environment.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.process.binary=") + binary);
    client->setProcessEnvironment(environment);
    // Recorded sound is thrown away so it doesn't pile up in the QProcess; /dev/zero never ends,
    // so playback lasts until the client is killed.
    if (record) {
        client->setStandardOutputFile(QProcess::nullDevice());
    } else {
        client->setStandardInputFile(QStringLiteral("/dev/zero"));
    }
    client->start(QStringLiteral("pacat"), { record ? QStringLiteral("--record") : QStringLiteral("--playback") });
    const bool started = client->waitForStarted(5000);
    m_clients.push_back(std::move(client));
    return started;
}

bool PulseServer::waitForStreams(int count, bool record)
{
    const QString kind = record ? QStringLiteral("source-outputs") : QStringLiteral("sink-inputs");
    // At least `count`: asked for 2, a list of 3 passes, while a failed pactl (-1) is polled
    // again.
    return waitUntil([&] { return streamCount(kind) >= count; }, 10000);
}

}
