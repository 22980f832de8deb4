#include "extension/native_host/browser_relay.h"
#include "extension/native_host/native_messaging.h"
#include "host/guard/browser_relay_protocol.h"
#include "toolkit/app_folders.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

// pemmo-browser-host: the program a browser starts for the pet's extension (its
// native-messaging host). It carries the pet's questions about the front tab to the
// extension and the answers back, over the pet's local socket.
namespace {

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Chromium names the calling extension's origin; Firefox the manifest and the extension's id.
    const QString caller = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString family = caller.startsWith(QLatin1String("chrome-extension://")) ? QStringLiteral("chromium") : QStringLiteral("firefox");

    pemmo::BrowserRelay relay(pemmo::runtimeSocketPath(pemmo::appDataFolder(), QString::fromLatin1(pemmo::browserRelay::socketRole)),
        family, getppid(), [](const QByteArray& json) {
            if (!writeAll(STDOUT_FILENO, pemmo::nativeMessaging::frame(json)))
                QCoreApplication::exit(1);
        });

    // The browser ends the program by closing its standard input.
    pemmo::NativeMessageReader reader;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            return;
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        reader.append(QByteArray(buffer, count));
        while (const std::optional<QByteArray> message = reader.next())
            relay.fromBrowser(*message);
        if (reader.isBroken()) {
            input.setEnabled(false);
            QCoreApplication::exit(1);
        }
    });
    relay.start();
    return app.exec();
}
