#include "host/command_line.h"
#include "host/desk_host.h"
#include "pet/app/entry_points.h"
#include "pet/app/guarded_application.h"
#include "toolkit/engine_process.h"
#include "toolkit/stop_signals.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (const std::optional<std::string_view> answer = pemmo::infoAnswer({ argv, static_cast<std::size_t>(argc) })) {
        std::fwrite(answer->data(), 1, answer->size(), stdout);
        return 0;
    }
    // The desk window's click-through needs X11 input shapes: under Wayland run on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    pemmo::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pemmo"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Ctrl+C and a session's stop end the pet, and its child engines, through the
    // normal shutdown, which flushes their records.
    const pemmo::StopSignals stopSignals;
    // Not quit(): a window that refuses to close would cancel that.
    QObject::connect(&stopSignals, &pemmo::StopSignals::received, &app, [] { QCoreApplication::exit(0); });

    const pemmo::EntryPoints entryPoints = pemmo::appEntryPoints();
    if (const std::optional<int> code = pemmo::runEngineFromCommandLine(app.arguments(), entryPoints))
        return *code;

    pemmo::DeskHost host;
    if (!host.start(entryPoints))
        return 1;
    return app.exec();
}
