/*
 * Checks the command line, then runs a Qt event loop that carries messages between the browser's
 * pipes and BrowserRelay. Bytes from standard input go through NativeMessageReader, which yields
 * whole messages for the relay; what the relay sends out is framed and written to standard output.
 * The loop ends with 0 when the input closes or fails, and with 1 when a write fails or the
 * framing is broken.
 */
#include "extension/native_host/browser_relay.h"
#include "extension/native_host/native_messaging.h"
#include "host/guard/browser_relay_protocol.h"
#include "toolkit/app_folders.h"
#include "toolkit/program_usage.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

// pemmo-browser-host: the program a browser starts for the pet's extension (its
// native-messaging host). It carries the pet's questions about the front tab to the
// extension and the answers back, over the pet's local socket.
namespace {

constexpr pemmo::ProgramUsage browserHostUsage { "pemmo-browser-host",
    "usage: pemmo-browser-host [ORIGIN | MANIFEST EXTENSION-ID] [--help] [--version]\n",
    "The program a browser starts for the pet's extension (its native-messaging host),\n"
    "not one to start by hand. It reads the extension's messages on standard input and\n"
    "writes the pet's on standard output, and relays between them and the running pet\n"
    "over the pet's local socket. It ends when the browser closes its standard input.\n"
    "\n"
    "Chromium-family browsers name the calling extension's origin; Firefox names the\n"
    "manifest and the extension's id. `make browser-host`, or tools/install-browser-host\n"
    "with this program's path, tells the browsers in your home folder where it is; the\n"
    "Debian package tells every browser of the system.\n"
    "\n"
    "Options:\n"
    "  --help, -h  this text\n"
    "  --version   the version\n" };

// What a browser passes never starts with a dash: anything that does was meant as an option.
std::optional<std::string> unknownOption(std::span<char* const> arguments)
{
    // Index 0 is the program's own name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] && arguments[i][0] == '-')
            return std::string(arguments[i]);
    }
    return std::nullopt;
}

// Repeats write() until all bytes are out, since a pipe may take only part of them: if it takes 60
// of 100, the next round starts at offset 60 with 40 left. A signal that interrupts the call is no
// failure.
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
    const std::span<char* const> arguments { argv, static_cast<std::size_t>(argc) };
    if (const std::optional<int> answered = pemmo::answerHelpOrVersion(browserHostUsage, arguments))
        return *answered;
    if (const std::optional<std::string> option = unknownOption(arguments))
        return pemmo::refuseCommandLine(browserHostUsage, "unknown option " + *option);

    QCoreApplication app(argc, argv);
    // Chromium names the calling extension's origin; Firefox the manifest and the extension's id.
    const QString caller = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Everything without Chromium's prefix counts as Firefox, a start without arguments included.
    const QString family = caller.startsWith(QLatin1String("chrome-extension://")) ? QStringLiteral("chromium") : QStringLiteral("firefox");

    // The parent process is taken as the browser, and its pid goes to the pet in the greeting.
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
        // One read may bring part of a message or several, so the bytes go to the reader and the
        // loop below takes out whatever is whole.
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            return;
        if (count <= 0) {
            // A closed pipe stays readable, so the notifier would otherwise keep firing until the
            // loop ends.
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        reader.append(QByteArray(buffer, count));
        while (const std::optional<QByteArray> message = reader.next())
            relay.fromBrowser(*message);
        // Looked at after the loop, so that whole messages ahead of the bad length still reach the
        // relay.
        if (reader.isBroken()) {
            input.setEnabled(false);
            QCoreApplication::exit(1);
        }
    });
    relay.start();
    return app.exec();
}
