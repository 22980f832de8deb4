// A small program the sound tests start: plays one sound through the pet's sound
// output on the default audio device, waits until it has sounded, and ends. Given a
// count, it opens the output, plays the sound and closes the output that many times
// in a row, and ends at once after the last.
// Usage: sound_player <asset root> <file under assets/sounds> [count]
// Exits with 3 when no audio output took the sound, 4 when it never ended.
#include "host/sound/desk_sound.h"
#include "toolkit/asset_bundle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

int playOnce(const pemmo::AssetBundle& assets, const std::string& file, int tailMs)
{
    pemmo::DeskSound sound(assets);
    sound.play(file, 1, 1);
    if (!sound.isOutputOpen())
        return 3;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!sound.isOutputOpen()) {
            loop.exit(3);
        } else if (sound.isIdle()) {
            poll.stop();
            // What the server still holds is heard before the output goes.
            QTimer::singleShot(tailMs, &loop, [&] { loop.exit(0); });
        }
    });
    poll.start();
    // Long enough for a sound server on a machine busy with builds.
    QTimer::singleShot(60000, &loop, [&] { loop.exit(4); });
    return loop.exec();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4)
        return 2;
    const int count = arguments.size() == 4 ? arguments[3].toInt() : 1;
    const pemmo::AssetBundle assets(arguments[1]);
    for (int time = 0; time < count; ++time) {
        if (const int failed = playOnce(assets, arguments[2].toStdString(), count == 1 ? 300 : 0))
            return failed;
    }
    return 0;
}
