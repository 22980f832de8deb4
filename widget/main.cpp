// pemmo-widget: a small desktop window that shows or hides the desk pet.

#include "widget/desk_toggle.h"
#include "widget/widget_window.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/program_usage.h"
#include "toolkit/session_bus_probe.h"
#include "toolkit/x11_display.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr pemmo::ProgramUsage widgetUsage { "pemmo-widget",
    "usage: pemmo-widget [--toggle] [--help] [--version]\n",
    "Shows a small window with a picture of the pet over one button, \"Show / Hide\",\n"
    "that hides the running pet when it is visible and shows it when it is hidden.\n"
    "\n"
    "The window closes with its frame's close button, Ctrl+W, Esc or Ctrl+Q.\n"
    "\n"
    "Options:\n"
    "  --toggle    shows or hides the pet once, without a window, and ends\n"
    "  --help, -h  this text\n"
    "  --version   the version\n"
    "\n"
    "It reaches the pet over the session bus; with no pet running nothing happens.\n"
    "The picture comes from $PEMMO_ASSETS when set, else from the build tree or from\n"
    "share/pemmo beside the program's folder.\n" };


// The launcher's action needs no display.
int toggleOnce(int argc, char** argv)
{
    pemmo::bus_probe::StartProbe busProbe;
    QCoreApplication app(argc, argv);
    busProbe.settle("pemmo-widget");
    // With no pet running nobody hears it, and that is no error.
    if (!pemmo::sendDeskToggle(QDBusConnection::sessionBus()))
        qInfo("pemmo-widget: no session bus; the pet cannot be reached");
    return 0;
}

}

int main(int argc, char** argv)
{
    const std::span<char* const> arguments { argv, static_cast<std::size_t>(argc) };
    if (const std::optional<int> answered = pemmo::answerHelpOrVersion(widgetUsage, arguments))
        return *answered;
    if (const std::optional<std::string> unknown = pemmo::argumentNotAmong(arguments, { "--toggle" }, pemmo::displayFlags))
        return pemmo::refuseCommandLine(widgetUsage, "unknown argument " + *unknown);
    if (std::find(arguments.begin() + 1, arguments.end(), std::string_view("--toggle")) != arguments.end())
        return toggleOnce(argc, argv);

    // Under Wayland Qt finds its own way; elsewhere only X11 is there to try.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (const std::optional<std::string> problem = pemmo::x11DisplayProblem(arguments)) {
            std::fprintf(stderr, "pemmo-widget: %s: the widget needs a graphical session\n", problem->c_str());
            return 1;
        }
    }

    // The window's first show asks the session bus (the accessibility bridge).
    pemmo::bus_probe::StartProbe busProbe;
    QApplication app(argc, argv);
    busProbe.settle("pemmo-widget");
    QApplication::setApplicationName(QStringLiteral("pemmo-widget"));
    QApplication::setDesktopFileName(QStringLiteral("pemmo-widget"));

    // Painted at build time; installed under share/pemmo with the other pictures.
    const QImage picture(pemmo::AssetBundle::instance().resolve("assets/widget/pet.png").value_or(QString()));
    pemmo::WidgetWindow window(picture, [] { pemmo::sendDeskToggle(QDBusConnection::sessionBus()); });
    window.show();
    return app.exec();
}
