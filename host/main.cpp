#include "host/command_line.h"
#include "host/desk_host.h"
#include "host/panel_window.h"
#include "host/single_instance.h"
#include "pet/app/entry_points.h"
#include "pet/app/guarded_application.h"
#include "toolkit/app_folders.h"
#include "toolkit/engine_process.h"
#include "toolkit/stop_signals.h"
#include "toolkit/x11_display.h"

#include <QCommandLineParser>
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
    if (const std::optional<std::string> problem = pemmo::x11DisplayProblem({ argv, static_cast<std::size_t>(argc) })) {
        std::fprintf(stderr, "pemmo: %s: the pet needs an X11 session, or XWayland under Wayland\n", problem->c_str());
        return 1;
    }

    pemmo::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pemmo"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Ctrl+C and a session's stop end the pet, and its child engines, through the
    // normal shutdown, which flushes their records.
    const pemmo::StopSignals stopSignals;
    // Not quit(): a window that refuses to close would cancel that.
    QObject::connect(&stopSignals, &pemmo::StopSignals::received, &app, [] { QCoreApplication::exit(0); });

    const pemmo::EntryPoints entryPoints = pemmo::appEntryPoints();
    if (const std::optional<int> code = pemmo::runEngineFromCommandLine(app.arguments(), entryPoints, pemmo::framePanelWindow))
        return *code;

    // --help and --version were answered above.
    QCommandLineParser parser;
    const QCommandLineOption toggle(QStringLiteral("toggle"));
    parser.addOption(toggle);
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "pemmo: %s (see pemmo --help)\n", qPrintable(parser.errorText()));
        return 2;
    }

    // One pet per data folder: a second start hands its wish to the first and ends; a
    // pet started in place of another waits for that one to end.
    pemmo::SingleInstance instance(pemmo::appDataFolder());
    const bool takesOver = qEnvironmentVariableIsSet(pemmo::SingleInstance::takeOverVariable);
    qunsetenv(pemmo::SingleInstance::takeOverVariable);
    switch (takesOver ? instance.takeOver() : instance.claim(app.arguments().mid(1))) {
    case pemmo::SingleInstance::Claim::first:
        break;
    case pemmo::SingleInstance::Claim::handedOver:
        return 0;
    case pemmo::SingleInstance::Claim::failed:
        return 1;
    }

    pemmo::DeskHost host(instance);
    // Asked to show or hide a pet that was not running: the user wants to see it.
    const auto startAs = parser.isSet(toggle) ? pemmo::DeskHost::StartAs::shown : pemmo::DeskHost::StartAs::asKept;
    if (!host.start(entryPoints, startAs))
        return 1;
    return app.exec();
}
