/*
 * Moves bytes between non-blocking sockets and two buffers, driven by socket notifiers, and
 * accepts new connections the same way. Writes are queued and sent at once as far as the socket
 * takes them; the write notifier runs only while a rest is waiting. Incoming bytes are collected
 * first and then announced, and readers take them from the buffer. Every end of a connection short
 * of destruction goes through one function that releases the descriptor and reports it, and a
 * descriptor of -1 marks the closed state throughout.
 */
#include "toolkit/stream_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace pemmo {

namespace {

// Bytes read from the socket in one go.
constexpr qsizetype readChunk = 16 * 1024;
// The most read in one wake-up: a peer that writes as fast as it is read would otherwise
// hold the event loop, and grow what waits to be read, for as long as it keeps writing.
constexpr qsizetype readPerWake = 256 * 1024;
// Connections the system holds until they are taken.
constexpr int backlog = SOMAXCONN;

// Call this before any other system call, even a close, as that may overwrite errno.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The address of the local socket at `path`; nothing when the path does not fit in one.
std::optional<sockaddr_un> localAddress(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // A path of exactly the field's size is refused too, since the terminating zero needs a byte:
    // with a field of 108 bytes, 107 is the longest path. The zero itself comes from the cleared
    // struct.
    if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return address;
}

}

StreamSocket::StreamSocket(QObject* parent)
    : QIODevice(parent)
{
}

StreamSocket::~StreamSocket()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void StreamSocket::adopt(int descriptor)
{
    // The object must not hold a connection yet; otherwise the call returns without taking the
    // descriptor.
    if (m_descriptor >= 0 || descriptor < 0)
        return;
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    m_descriptor = descriptor;
    QIODevice::open(QIODevice::ReadWrite);
    m_readable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &StreamSocket::receive);
    m_writable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
    // A socket is writable nearly all the time, so an enabled notifier with nothing to send would
    // wake the event loop without end.
    m_writable->setEnabled(false);
    connect(m_writable.get(), &QSocketNotifier::activated, this, [this] {
        if (send() && m_out.isEmpty()) {
            m_writable->setEnabled(false);
            if (m_closeWhenSent)
                drop({});
        }
    });
}

bool StreamSocket::connectTo(const QString& path)
{
    const std::optional<sockaddr_un> address = localAddress(path);
    if (!address) {
        setErrorString(QStringLiteral("the path is too long for a local socket"));
        return false;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        setErrorString(lastError());
        return false;
    }
    // A local connection is made or refused at once.
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        setErrorString(lastError());
        ::close(descriptor);
        return false;
    }
    // The descriptor is still blocking up to here, so connect gives its final result; adopting it
    // makes it non-blocking.
    adopt(descriptor);
    return true;
}

void StreamSocket::abort()
{
    drop({});
}

void StreamSocket::disconnectFromPeer()
{
    if (m_descriptor < 0)
        return;
    // On failure the connection has already been dropped and reported.
    if (!send())
        return;
    if (m_out.isEmpty())
        drop({});
    else
        m_closeWhenSent = true;
}

bool StreamSocket::flush()
{
    if (!send())
        return false;
    if (!m_out.isEmpty())
        watchWrites();
    return true;
}

// Polls and sends by itself, so it works without the event loop. It returns true once the queue is
// empty on an open socket, and false on a timeout, a failure or a closed socket. The deadline
// spans the whole wait, so interruptions and partial sends do not extend it.
bool StreamSocket::waitForBytesWritten(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (m_descriptor >= 0 && !m_out.isEmpty()) {
        pollfd wanted { m_descriptor, POLLOUT, 0 };
        const int ready = ::poll(&wanted, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (!send())
            return false;
    }
    return m_descriptor >= 0;
}

qint64 StreamSocket::bytesAvailable() const
{
    // Bytes may wait in two places: here, and in the buffer QIODevice keeps for itself.
    return m_in.size() + QIODevice::bytesAvailable();
}

qint64 StreamSocket::bytesToWrite() const
{
    return m_out.size();
}

void StreamSocket::close()
{
    drop({});
    QIODevice::close();
}

qint64 StreamSocket::readData(char* data, qint64 maxSize)
{
    const qint64 taken = std::min<qint64>(maxSize, m_in.size());
    std::memcpy(data, m_in.constData(), static_cast<std::size_t>(taken));
    m_in.remove(0, taken);
    // What arrived before the end can still be read after it: -1 comes only when the buffer is
    // empty and the socket closed, while 0 means that more may follow.
    if (taken == 0 && m_descriptor < 0)
        return -1;
    return taken;
}

qint64 StreamSocket::writeData(const char* data, qint64 size)
{
    if (m_descriptor < 0 || m_closeWhenSent)
        return -1;
    // New bytes join the end of the queue, behind what is still unsent, which keeps their order.
    // The full size is returned because the queue takes them all.
    m_out.append(data, size);
    if (send() && !m_out.isEmpty())
        watchWrites();
    return size;
}

void StreamSocket::receive()
{
    bool ended = false;
    QString failure;
    const qsizetype before = m_in.size();
    for (;;) {
        const qsizetype at = m_in.size();
        // The buffer grows by a whole chunk and is cut back to what really came. With 100 bytes
        // held and 40 received it goes to 16484 and then to 140; an error, with -1, cuts it back
        // to 100.
        m_in.resize(at + readChunk);
        const ssize_t got = ::recv(m_descriptor, m_in.data() + at, readChunk, 0);
        m_in.resize(at + std::max<qsizetype>(got, 0));
        if (got > 0) {
            // Sixteen full chunks reach this limit. The rest stays in the socket, and the notifier
            // fires again for it.
            if (m_in.size() - before >= readPerWake)
                break;
            continue;
        }
        if (got == 0)
            ended = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            failure = lastError();
        break;
    }
    // A slot on readyRead may delete this object, so members are touched afterwards only if it
    // still exists. The data is announced before the drop, so that readers get the last bytes
    // before they hear of the end.
    const QPointer<StreamSocket> alive(this);
    if (m_in.size() > before)
        emit readyRead();
    if (alive && (ended || !failure.isEmpty()))
        drop(failure);
}

bool StreamSocket::send()
{
    while (m_descriptor >= 0 && !m_out.isEmpty()) {
        // Without MSG_NOSIGNAL, writing to a peer that hung up would raise SIGPIPE, which ends the
        // process by default.
        const ssize_t sent = ::send(m_descriptor, m_out.constData(), static_cast<std::size_t>(m_out.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            m_out.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // A full socket is no failure: true here means the connection is up, perhaps with bytes
        // still queued.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        drop(lastError());
        return false;
    }
    return m_descriptor >= 0;
}

void StreamSocket::watchWrites()
{
    if (m_writable)
        m_writable->setEnabled(true);
}

void StreamSocket::drop(const QString& why)
{
    // Makes repeated calls harmless, so disconnected is emitted once for a connection.
    if (m_descriptor < 0)
        return;
    // The notifiers go before the descriptor is closed, as the system may hand its number out
    // again. The input buffer is kept for readers, and the signal comes last, when the state is
    // already that of a closed socket.
    m_readable.reset();
    m_writable.reset();
    ::close(m_descriptor);
    m_descriptor = -1;
    m_out.clear();
    m_closeWhenSent = false;
    if (!why.isEmpty()) {
        m_failure = why;
        setErrorString(why);
    }
    emit disconnected();
}

StreamListener::StreamListener(QObject* parent)
    : QObject(parent)
{
}

StreamListener::~StreamListener()
{
    close();
}

bool StreamListener::listenAt(const QString& path)
{
    close();
    const std::optional<sockaddr_un> address = localAddress(path);
    if (!address) {
        m_error = QStringLiteral("the path is too long for a local socket");
        return false;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        m_error = lastError();
        return false;
    }
    // The socket's own mode becomes the file's when it is bound: made for the owner alone
    // from the first moment, not opened to others and narrowed after.
    ::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::unlink(address->sun_path);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        m_error = lastError();
        ::close(descriptor);
        return false;
    }
    // Set before listening starts, so that a failure there also removes the file that bind made.
    m_path = path;
    return listenOn(descriptor);
}

bool StreamListener::listenOnLoopback()
{
    close();
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        m_error = lastError();
        return false;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is left at 0, which lets the system choose one; getsockname then reads the choice
    // back into the address.
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        m_error = lastError();
        ::close(descriptor);
        return false;
    }
    m_port = ntohs(address.sin_port);
    return listenOn(descriptor);
}

bool StreamListener::listenOn(int descriptor)
{
    if (::listen(descriptor, backlog) != 0) {
        m_error = lastError();
        ::close(descriptor);
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(std::exchange(m_path, QString())).constData());
        m_port = 0;
        return false;
    }
    m_descriptor = descriptor;
    m_acceptable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(m_acceptable.get(), &QSocketNotifier::activated, this, &StreamListener::newConnection);
    return true;
}

StreamSocket* StreamListener::nextPendingConnection()
{
    if (m_descriptor < 0)
        return nullptr;
    // The listening socket is non-blocking, so with no connection waiting this fails at once and
    // the caller gets null.
    const int accepted = ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0)
        return nullptr;
    auto* socket = new StreamSocket(this);
    socket->adopt(accepted);
    return socket;
}

void StreamListener::close()
{
    if (m_descriptor < 0)
        return;
    m_acceptable.reset();
    ::close(m_descriptor);
    m_descriptor = -1;
    // The exchange clears the path as the file is removed, so the file is unlinked once.
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(m_path, QString())).constData());
    m_port = 0;
}

}
