/*
 * Runs the pemmo program as a child process for tests and asks the X server and the session bus
 * how far it has come. startPemmo drives a process the caller owns and reads its output;
 * PemmoProcess owns process, data folder and environment, and is polled instead. Its checks build
 * on each other: ready() needs shown(), which needs a running process and a window found by
 * xdotool.
 */
#include "tests/support/pemmo_process.h"

#include "host/desk_bus_names.h"
#include "tests/build_paths.h"
#include "tests/support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace pemmo::test {

namespace {

const QString pemmoProgram = QStringLiteral(PEMMO_BINARY_DIR "/pemmo");

}

QString pemmoPath()
{
    return pemmoProgram;
}

bool startPemmo(QProcess& pet, const QTemporaryDir& home, QByteArray* said, const QStringList& wrapper)
{
    if (!home.isValid())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PEMMO_HOME"), home.path());
    pet.setProcessEnvironment(environment);
    pet.setProcessChannelMode(QProcess::MergedChannels);
    // The program goes last: an empty wrapper leaves it alone in the list, while { "env", "A=1" }
    // starts env with "A=1" and the program as arguments.
    const QStringList command = wrapper + QStringList { pemmoProgram };
    pet.start(command.front(), command.mid(1));
    if (!pet.waitForStarted(startTimeoutMs))
        return false;
    // The desk logs the pet it loaded once its services are up.
    QByteArray output;
    // The search covers everything gathered, since one read can end inside the phrase. The timeout
    // counts anew for each wait, and a program that exits ends the loop too.
    while (!output.contains("desk memory:") && pet.waitForReadyRead(startTimeoutMs))
        output += pet.readAll();
    if (said)
        *said = output;
    return output.contains("desk memory:");
}

QStringList visibleWindows(const QString& name, qint64 pid)
{
    // With --all a window must match both pid and name. xdotool reads the name as a pattern, so
    // the anchors keep longer titles out.
    QStringList arguments { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible") };
    if (pid != 0)
        arguments << QStringLiteral("--pid") << QString::number(pid);
    arguments << QStringLiteral("--name") << QStringLiteral("^") + name + QStringLiteral("$");
    QProcess search;
    search.start(QStringLiteral("xdotool"), arguments);
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QSize windowSize(const QString& window)
{
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    geometry.waitForFinished(5000);
    // Stays invalid (-1 by -1) when xdotool prints no size.
    QSize size;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

PemmoProcess::PemmoProcess()
{
    m_environment.insert(QStringLiteral("PEMMO_HOME"), m_home.path());
    m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pemmo-test"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_pet.setProcessEnvironment(m_environment);
    m_pet.setProcessChannelMode(QProcess::ForwardedChannels);
    // Does not wait for the program: a test polls shown() or ready().
    m_pet.start(pemmoProgram, {});
}

PemmoProcess::~PemmoProcess()
{
    m_pet.terminate();
    if (!m_pet.waitForFinished(5000))
        m_pet.kill();
    m_pet.waitForFinished(2000);
}

int PemmoProcess::again(const QStringList& arguments)
{
    QProcess later;
    later.setProcessEnvironment(m_environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(pemmoProgram, arguments);
    if (!later.waitForFinished(startTimeoutMs))
        return -1;
    // A crash gives -1, as a timeout does.
    return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
}

bool PemmoProcess::shown() const
{
    return isRunning() && !visibleWindows(QStringLiteral("Pemmo"), m_pet.processId()).isEmpty();
}

bool PemmoProcess::ready() const
{
    if (!shown())
        return false;
    // The pet's own bus, which may be a test's private one rather than this process's
    // first; asked on a connection of this check and this bus alone, closed after.
    const QString address = m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString name = PrivateSessionBus::connectionName(QStringLiteral("pemmo-process-check"), address);
    bool registered = false;
    {
        // The connection closes only once no QDBusConnection object refers to it, so this one must
        // go out of scope before disconnectFromBus.
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        registered = bus.interface() != nullptr
            && bus.interface()->isServiceRegistered(QString::fromLatin1(deskBus::service)).value();
    }
    QDBusConnection::disconnectFromBus(name);
    return registered;
}

}
