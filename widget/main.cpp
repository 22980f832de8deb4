// pemmo-widget: a small desktop window that shows or hides the desk pet.
//
// Usage: pemmo-widget            shows the widget
//        pemmo-widget --toggle   shows or hides the pet once and ends (the launcher's action)

#include "widget/desk_toggle.h"
#include "widget/widget_window.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstring>

namespace {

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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pemmo-widget"));
    QApplication::setDesktopFileName(QStringLiteral("pemmo-widget"));

    // Painted at build time beside the program.
    const QImage picture(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("assets/widget/pet.png")));
    pemmo::WidgetWindow window(picture, [] { pemmo::sendDeskToggle(QDBusConnection::sessionBus()); });
    window.show();
    return app.exec();
}
