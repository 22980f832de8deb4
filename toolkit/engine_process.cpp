#include "toolkit/engine_process.h"

#include "toolkit/child_engine.h"
#include "toolkit/exit_hold.h"
#include "toolkit/socket_messenger.h"
#include "toolkit/stream_socket.h"

#include <QApplication>

namespace pemmo {

namespace {

// Exit codes of a child engine that could not run.
constexpr int badCommandLineExit = 2;
constexpr int noParentExit = 3;
constexpr int noViewExit = 4;

int runChildEngine(
    EntryPoint entryPoint, std::vector<std::string> arguments, const EntryPoints& entryPoints, const WindowFraming& frame)
{
    const QString serverName = qEnvironmentVariable(engineServerVariable);
    if (serverName.isEmpty()) {
        qWarning("Engine: %s is not set; a child engine needs its parent", engineServerVariable);
        return noParentExit;
    }
    auto socket = std::make_unique<StreamSocket>();
    if (!socket->connectTo(serverName)) {
        qWarning("Engine: cannot reach the parent at %s: %s", qPrintable(serverName), qPrintable(socket->errorString()));
        return noParentExit;
    }
    SocketMessenger messenger;
    messenger.attach(socket.release());

    Engine engine(entryPoint, std::move(arguments), messenger);
    Result<std::unique_ptr<QWidget>> made = engine.run(entryPoints);
    if (!made) {
        qWarning("Engine: %s", made.failure().message.c_str());
        messenger.close();
        return noViewExit;
    }
    std::unique_ptr<QWidget> view = std::move(made).value();
    QWidget* const window = view.get();
    QObject::connect(&messenger, &SocketMessenger::controlReceived, window, [window](const QString& command) {
        if (command == QLatin1String("raise")) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
        } else if (command == QLatin1String("close")) {
            window->close();
        } else {
            qWarning("Engine: unknown command %s", qPrintable(command));
        }
    });
    // Without its parent the engine has nobody to talk to.
    QObject::connect(&messenger, &SocketMessenger::disconnected, qApp, &QCoreApplication::quit);
    QApplication::setQuitOnLastWindowClosed(true);
    if (frame)
        frame(*window, engine);
    window->show();
    // The window was asked for: it takes the keyboard, so its keys (Esc, Ctrl+W) work
    // even where no window manager gives it the focus.
    window->activateWindow();
    const int code = QApplication::exec();
    // The windows go at once and the host hears of the end now, so a window asked for
    // from now on opens in a new engine rather than in this ending one.
    for (QWidget* shown : QApplication::topLevelWidgets())
        shown->hide();
    messenger.close();
    ExitHold::waitForRelease(ExitHold::longestWaitMs);
    // The view and its channels go before the messenger they use.
    view.reset();
    return code;
}

}

std::optional<int> runEngineFromCommandLine(
    const QStringList& commandLine, const EntryPoints& entryPoints, const WindowFraming& frame)
{
    if (commandLine.size() < 2 || commandLine[1] != QLatin1String("--engine"))
        return std::nullopt;
    if (commandLine.size() < 3) {
        qWarning("Engine: --engine needs an entry point name");
        return badCommandLineExit;
    }
    const std::optional<EntryPoint> entryPoint = entryPointNamed(commandLine[2].toStdString());
    if (!entryPoint) {
        qWarning("Engine: no entry point named %s", qPrintable(commandLine[2]));
        return badCommandLineExit;
    }
    std::vector<std::string> arguments;
    for (qsizetype i = 3; i < commandLine.size(); ++i)
        arguments.push_back(commandLine[i].toStdString());
    return runChildEngine(*entryPoint, std::move(arguments), entryPoints, frame);
}

}
