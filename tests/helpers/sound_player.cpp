// A small program the sound tests start: plays one sound through the pet's sound
// output on the default audio device, waits until it has sounded, and ends.
// Usage: sound_player <asset root> <file under assets/sounds>
#include "host/sound/desk_sound.h"
#include "toolkit/asset_bundle.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const pemmo::AssetBundle assets(arguments[1]);
    pemmo::DeskSound sound(assets);
    sound.play(arguments[2].toStdString(), 1, 1);
    if (!sound.isOutputOpen())
        return 3;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (sound.mixer().isIdle())
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
    });
    poll.start();
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(4); });
    return QCoreApplication::exec();
}
