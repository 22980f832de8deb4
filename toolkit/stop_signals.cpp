/*
 * Carries a stop signal from its handler to the event loop over a socket pair. The handler sets a
 * flag and writes the signal's number to one end; a notifier watches the other end, reads the
 * number and emits it as a Qt signal. The flag and the write end are globals because a handler is
 * given no object to work on.
 */
#include "toolkit/stop_signals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pemmo {

namespace {

constexpr std::array<int, 2> stopSignals { SIGINT, SIGTERM };

// A signal handler may only do async-signal-safe things: it writes the signal's
// number to a socket that the event loop watches.
int g_writeEnd = -1;
volatile std::sig_atomic_t g_stopping = 0;
std::array<struct sigaction, stopSignals.size()> g_previous {};

void onSignal(int signal)
{
    if (g_stopping) {
        // The shutdown hangs or the user insists: end now, as the signal would have.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so this one stays pending and takes
        // the default action once the handler returns.
        std::raise(signal);
        return;
    }
    g_stopping = 1;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
}

}

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(g_writeEnd < 0);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qWarning("StopSignals: no socket pair; Ctrl+C ends the program without its shutdown");
        return;
    }
    g_writeEnd = ends[0];
    g_stopping = 0;
    m_notifier = std::make_unique<QSocketNotifier>(ends[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::onReadable);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < stopSignals.size(); ++i)
        ::sigaction(stopSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals()
{
    // Without a notifier the constructor gave up before it installed handlers, so there is nothing
    // to undo.
    if (!m_notifier)
        return;
    // The handlers go back before the ends are closed, so that a late signal does not write to a
    // closed descriptor.
    for (std::size_t i = 0; i < stopSignals.size(); ++i)
        ::sigaction(stopSignals[i], &g_previous[i], nullptr);
    const int readEnd = static_cast<int>(m_notifier->socket());
    m_notifier.reset();
    ::close(readEnd);
    ::close(g_writeEnd);
    g_writeEnd = -1;
}

bool StopSignals::hasReceived()
{
    return g_stopping != 0;
}

void StopSignals::onReadable()
{
    unsigned char number = 0;
    if (::read(static_cast<int>(m_notifier->socket()), &number, 1) != 1)
        return;
    emit received(number);
}

}
