// pemmo-widget: a small desktop window that shows or hides the desk pet.
//
// Usage: pemmo-widget            shows the widget
//        pemmo-widget --toggle   shows or hides the pet once and ends (the launcher's action)
//        pemmo-widget --help     what it does

#include "widget/desk_toggle.h"
#include "widget/widget_window.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/x11_display.h"

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* helpText =
    "usage: pemmo-widget [--toggle | --help]\n"
    "\n"
    "Shows a small window with a picture of the pet over one button, \"Show / Hide\",\n"
    "that hides the running pet when it is visible and shows it when it is hidden.\n"
    "\n"
    "  --toggle   shows or hides the pet once, without a window, and ends\n"
    "  --help     this text\n"
    "\n"
    "It reaches the pet over the session bus; with no pet running nothing happens.\n"
    "The picture comes from $PEMMO_ASSETS when set, else from the build tree or from\n"
    "share/pemmo beside the program's folder.\n";

// The launcher's action needs no display.
int toggleOnce(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With no pet running nobody hears it, and that is no error.
    if (!pemmo::sendDeskToggle(QDBusConnection::sessionBus()))
        qInfo("pemmo-widget: no session bus; the pet cannot be reached");
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--toggle") == 0)
        return toggleOnce(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(helpText, stdout);
        return 0;
    }

    // Under Wayland Qt finds its own way; elsewhere only X11 is there to try.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (const std::optional<std::string> problem = pemmo::x11DisplayProblem({ argv, static_cast<std::size_t>(argc) })) {
            std::fprintf(stderr, "pemmo-widget: %s: the widget needs a graphical session\n", problem->c_str());
            return 1;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pemmo-widget"));
    QApplication::setDesktopFileName(QStringLiteral("pemmo-widget"));

    // Painted at build time; installed under share/pemmo with the other pictures.
    const QImage picture(pemmo::AssetBundle::instance().resolve("assets/widget/pet.png").value_or(QString()));
    pemmo::WidgetWindow window(picture, [] { pemmo::sendDeskToggle(QDBusConnection::sessionBus()); });
    window.show();
    return app.exec();
}
