#include "tests/support/own_display.h"

#include "tests/support/event_loop.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pemmo::test {

namespace {

constexpr int startMs = 20000;

}

OwnDisplay::OwnDisplay(QSize size, Manager manager, int screens, Screen kept)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_why = QStringLiteral("Xvfb is not installed (tools/install-deps installs it)");
        return;
    }
    // The server picks a free display number and writes it out once it takes clients.
    // It never resets: a bare server resets each time its last client leaves (an xdotool
    // run, with no window manager holding on), and refuses whoever connects while it does,
    // so a program the test starts then could not reach its own display; a loaded machine
    // makes the reset long enough to hit.
    QStringList arguments { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        QStringLiteral("-noreset") };
    for (int screen = 0; screen < screens; ++screen)
        arguments << QStringLiteral("-screen") << QString::number(screen) << QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    if (kept == Screen::inFile)
        arguments << QStringLiteral("-fbdir") << m_screens.path();
    m_server.start(QStringLiteral("Xvfb"), arguments);
    QByteArray out;
    while (!out.contains('\n') && m_server.waitForReadyRead(startMs))
        out += m_server.readAllStandardOutput();
    if (!out.contains('\n')) {
        m_why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    if (manager == Manager::none)
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        m_why = QStringLiteral("openbox is not installed (tools/install-deps installs it)");
        return;
    }
    // openbox names itself on the root window before it has settled, and a window mapped
    // then may stay unmapped and unmanaged; the command it runs once started marks the
    // root window when it takes windows.
    start(QStringLiteral("openbox"), { "--startup", "xprop -root -f _OWN_DISPLAY_READY 32c -set _OWN_DISPLAY_READY 1" });
    const bool managing = waitUntil(
        [this] {
            const std::optional<QString> ready = run(QStringLiteral("xprop"), { "-root", "_OWN_DISPLAY_READY" });
            return ready && ready->contains(QLatin1String("= 1"));
        },
        startMs);
    // Both are installed and the server runs: a manager that does not take it is a fault
    // to see, not a machine without the service, so it fails the test rather than skip it.
    if (!managing) {
        m_why = QStringLiteral("openbox did not take the display");
        ADD_FAILURE() << m_why.toStdString() << " " << m_name.toStdString();
    }
}

OwnDisplay::~OwnDisplay()
{
    for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it)
        stop(**it);
    stop(m_server);
}

void OwnDisplay::stop(QProcess& process) const
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

QProcessEnvironment OwnDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

std::optional<QString> OwnDisplay::run(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QProcess& OwnDisplay::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    m_programs.push_back(std::move(process));
    return *m_programs.back();
}

QStringList OwnDisplay::windowsNamed(const QString& name) const
{
    const std::optional<QString> found = run(QStringLiteral("xdotool"),
        { "search", "--all", "--onlyvisible", "--name", QLatin1Char('^') + name + QLatin1Char('$') });
    return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

std::optional<QString> OwnDisplay::focusedWindow() const
{
    const std::optional<QString> focused = run(QStringLiteral("xdotool"), { "getwindowfocus", "-f" });
    if (!focused || focused->trimmed().isEmpty())
        return std::nullopt;
    return focused->trimmed();
}

}
