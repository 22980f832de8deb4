#include "host/command_line.h"
#include "host/desk_host.h"
#include "host/panel_window.h"
#include "host/single_instance.h"
#include "pet/app/entry_points.h"
#include "pet/app/guarded_application.h"
#include "toolkit/app_folders.h"
#include "toolkit/engine_process.h"
#include "toolkit/exit_flush.h"
#include "toolkit/exit_hold.h"
#include "toolkit/pool_painting.h"
#include "toolkit/session_bus_probe.h"
#include "toolkit/stop_signals.h"
#include "toolkit/x11_display.h"

#include <QThreadPool>

#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    // The allocator would give each of the painting pool's threads a heap of its own that
    // keeps its freed memory: two heaps serve the pet's few allocations off the event loop.
    mallopt(M_ARENA_MAX, 2);
    // Pictures of a quarter megabyte and more get memory of their own, given back when
    // they go. Left to itself the allocator raises this bound to the size of the first
    // such picture freed, and keeps later ones in its heap, which holds on to their room.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    const std::span<char* const> arguments { argv, static_cast<std::size_t>(argc) };
    if (const std::optional<int> answered = pemmo::answerHelpOrVersion(pemmo::hostUsage(), arguments))
        return *answered;
    if (const std::optional<std::string> problem = pemmo::hostCommandLineProblem(arguments))
        return pemmo::refuseCommandLine(pemmo::hostUsage(), *problem);
    if (const std::optional<std::string> problem = pemmo::appHomeProblem()) {
        std::fprintf(stderr, "pemmo: %s\n", problem->c_str());
        return 1;
    }
    // The desk window's click-through needs X11 input shapes: under Wayland run on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (const std::optional<std::string> problem = pemmo::x11DisplayProblem(arguments)) {
        std::fprintf(stderr, "pemmo: %s: the pet needs an X11 session, or XWayland under Wayland\n", problem->c_str());
        return 1;
    }

    // Whether the session bus answers is asked while the application starts, and known
    // before anything of the pet's may wait on the bus.
    pemmo::bus_probe::StartProbe busProbe;
    pemmo::GuardedApplication app(argc, argv);
    // The pet paints its frames on one thread of Qt's pool, kept for it; the pool's other
    // threads only share out the few large fills and conversions made on the event loop:
    // one more is enough for those, where seven stayed alive after the start.
    QThreadPool::globalInstance()->setMaxThreadCount(pemmo::PoolPainting::poolThreads);
    QApplication::setApplicationName(QStringLiteral("pemmo"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Ctrl+C and a session's stop end the pet, and its child engines, through the
    // normal shutdown, which flushes their records.
    const pemmo::StopSignals stopSignals;
    // Not quit(): a window that refuses to close would cancel that.
    QObject::connect(&stopSignals, &pemmo::StopSignals::received, &app, [] { QCoreApplication::exit(0); });
    // Settled before anything of the pet's may wait on the bus: a child engine's window or
    // the desk. A later start hands its command line over without the bus, at once.
    const auto busSettled = [&busProbe] {
        busProbe.settle("pemmo", &pemmo::StopSignals::hasReceived);
        return !pemmo::StopSignals::hasReceived();
    };
    if (app.arguments().value(1) == QLatin1String("--engine") && !busSettled())
        return 0;

    const pemmo::EntryPoints entryPoints = pemmo::appEntryPoints();
    if (const std::optional<int> code = pemmo::runEngineFromCommandLine(app.arguments(), entryPoints, pemmo::framePanelWindow))
        return *code;

    for (const std::string& problem : pemmo::appFolderProblems())
        qWarning("%s", problem.c_str());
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
    if (!busSettled())
        return 0;

    pemmo::DeskHost host(instance);
    // Asked to show or hide a pet that was not running: the user wants to see it.
    const auto startAs = app.arguments().contains(QStringLiteral("--toggle")) ? pemmo::DeskHost::StartAs::shown : pemmo::DeskHost::StartAs::asKept;
    if (!host.start(entryPoints, startAs))
        return 1;
    // Qt ends the program at once when the X server goes away: the records are written
    // on that way out too.
    const pemmo::ExitFlush exitFlush([&host] { host.flushRecords(); });
    const int code = app.exec();
    // The pet's windows go at once and nothing new starts; a token refresh already on its
    // way may still come back within moments, never for as long as a silent server takes.
    host.stop();
    pemmo::ExitHold::waitForRelease(pemmo::ExitHold::longestWaitMs);
    return code;
}
