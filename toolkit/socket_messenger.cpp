/*
 * Carries calls, replies and control commands over one socket, as frames. The state goes from
 * waiting to connected to gone, or straight to gone, and never back. Frames written while waiting
 * are kept encoded and sent at the attach; after that readFrames feeds the reader and dispatch
 * routes each whole frame. Calls that want an answer sit in m_pending under their id until the
 * reply comes or goAway fails them. Every way the link can end passes through goAway, except
 * destruction.
 */
#include "toolkit/socket_messenger.h"

#include "toolkit/codec.h"
#include "toolkit/stream_socket.h"

namespace pemmo {

namespace {

constexpr int closeFlushTimeoutMs = 1000;

QByteArray disconnectedReply()
{
    return codec::encodeReply(MethodReply::error("disconnected", "the engine at the other end is gone"));
}

}

SocketMessenger::SocketMessenger(QObject* parent)
    : QObject(parent)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        qInfo("Engine: the peer said nothing for %d ms; closing the connection", m_silentMs);
        goAway();
    });
    m_frameDue.setSingleShot(true);
    connect(&m_frameDue, &QTimer::timeout, this, &SocketMessenger::frameOverdue);
}

SocketMessenger::~SocketMessenger()
{
    // Pending callbacks are dropped with their sender, as with linked messengers.
    if (m_socket) {
        // Before the abort, so that a signal it raises cannot reach this half-destroyed object.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void SocketMessenger::closeWhenSilentFor(int ms)
{
    m_silentMs = ms;
}

void SocketMessenger::attach(StreamSocket* socket)
{
    // Also true once the messenger is gone: a socket that arrives after detach() is refused as
    // well.
    if (m_state != State::waiting) {
        qWarning("Engine: a second connection was refused");
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    m_socket = socket;
    m_state = State::connected;
    connect(socket, &StreamSocket::readyRead, this, &SocketMessenger::readFrames);
    connect(socket, &StreamSocket::disconnected, this, [this] {
        if (m_socket && !m_socket->failure().isEmpty())
            qWarning("Engine: %s", qPrintable(m_socket->failure()));
        goAway();
    });
    // The socket may have dropped before the connections above were made, and that signal would
    // not come again.
    if (!socket->isConnected()) {
        goAway();
        return;
    }
    // Goes out before any later write, so the peer sees the calls in the order they were made.
    if (!m_unsent.isEmpty()) {
        socket->write(m_unsent);
        m_unsent.clear();
    }
    // Both timers start at the attach and not at the first byte, so a peer that never speaks is
    // caught too.
    if (m_silentMs > 0)
        m_silence.start(m_silentMs);
    if (m_frameMs > 0)
        m_frameDue.start(m_frameMs);
    // Bytes that came before the attach are read later too, once the caller has set its handlers.
    QMetaObject::invokeMethod(this, &SocketMessenger::readFrames, Qt::QueuedConnection);
}

void SocketMessenger::detach()
{
    goAway();
}

void SocketMessenger::close()
{
    if (m_state == State::connected && m_socket) {
        // Replies just written should still reach the peer when this process is about to end.
        m_socket->flush();
        // Blocks this thread, for up to closeFlushTimeoutMs, because the abort in goAway throws
        // away unwritten bytes.
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(closeFlushTimeoutMs);
    }
    goAway();
}

void SocketMessenger::send(const std::string& channel, const QByteArray& message, BinaryReply onReply)
{
    const std::size_t size = frame::headerSize + channel.size() + static_cast<std::size_t>(message.size());
    if (m_state == State::gone || size > frame::maxLength) {
        if (onReply) {
            const QByteArray reply = m_state == State::gone
                ? disconnectedReply()
                : codec::encodeReply(MethodReply::error("too large", "the message does not fit in one frame"));
            // Queued, so the callback never runs inside send(), and with `this` as context, so it
            // is dropped if the messenger is deleted first.
            QMetaObject::invokeMethod(this, [onReply = std::move(onReply), reply] { onReply(reply); },
                Qt::QueuedConnection);
        }
        return;
    }
    std::uint32_t callId = 0;
    if (onReply) {
        // 0 means that no reply is wanted, so it is skipped when the counter wraps, as is an id
        // whose call is still waiting.
        do
            ++m_lastCallId;
        while (m_lastCallId == 0 || m_pending.contains(m_lastCallId));
        callId = m_lastCallId;
        m_pending.emplace(callId, std::move(onReply));
    }
    write({ FrameKind::call, callId, channel, message });
}

void SocketMessenger::setMessageHandler(const std::string& channel, BinaryHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

void SocketMessenger::sendControl(const QString& command)
{
    write({ FrameKind::control, 0, {}, command.toUtf8() });
}

void SocketMessenger::readFrames()
{
    if (m_state != State::connected || !m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Any bytes count as a sign of life, even part of a frame; slow frames are the other timer's
    // concern.
    if (m_silentMs > 0)
        m_silence.start(m_silentMs);
    m_reader.append(bytes);
    const QPointer<SocketMessenger> self(this);
    for (;;) {
        Result<std::optional<Frame>> next = m_reader.next();
        // Frames ahead of the malformed one in the same read have already been dispatched.
        if (!next) {
            qWarning("Engine: %s; closing the connection", next.failure().message.c_str());
            goAway();
            return;
        }
        if (!next.value())
            break;
        ++m_framesRead;
        dispatch(std::move(*next.value()));
        // A handler may have closed the link or deleted this messenger.
        if (!self || m_state != State::connected)
            return;
    }
    if (m_frameMs <= 0)
        return;
    // The deadline runs from a frame's first byte to its last.
    if (m_reader.bufferedBytes() == 0)
        m_frameDue.stop();
    else if (!m_frameDue.isActive())
        m_frameDue.start(m_frameMs);
}

void SocketMessenger::frameOverdue()
{
    // The frame's last bytes may wait in the queue behind the deadline: read them first.
    const std::uint64_t before = m_framesRead;
    const QPointer<SocketMessenger> self(this);
    readFrames();
    // A frame completed by that read counts as in time. The timer has already fired, so readFrames
    // has started it anew for any partial frame left over.
    if (!self || m_state != State::connected || m_framesRead != before)
        return;
    qInfo("Engine: the peer took over %d ms for a frame; closing the connection", m_frameMs);
    goAway();
}

void SocketMessenger::dispatch(Frame frame)
{
    switch (frame.kind) {
    case FrameKind::call: {
        const QPointer<SocketMessenger> self(this);
        // The handler may keep this and answer later, even after the messenger is deleted. For
        // call id 0 the answer is discarded.
        BinaryReply reply = [self, callId = frame.callId](const QByteArray& bytes) {
            if (self && callId != 0)
                self->write({ FrameKind::reply, callId, {}, bytes });
        };
        const auto it = m_handlers.find(frame.channel);
        if (it == m_handlers.end()) {
            // An empty reply at once, so that the caller does not wait for a handler that is not
            // there.
            reply({});
            return;
        }
        // A copy: the handler may replace itself while it runs.
        const BinaryHandler handler = it->second;
        handler(frame.payload, std::move(reply));
        return;
    }
    case FrameKind::reply: {
        // A reply nobody waits for (an unknown id) is dropped.
        const auto it = m_pending.find(frame.callId);
        if (it == m_pending.end())
            return;
        // Taken out of the map before it runs: the callback may send again or close the link, and
        // goAway would otherwise answer it a second time.
        const BinaryReply onReply = std::move(it->second);
        m_pending.erase(it);
        onReply(frame.payload);
        return;
    }
    case FrameKind::control:
        emit controlReceived(QString::fromUtf8(frame.payload));
        return;
    }
}

void SocketMessenger::write(const Frame& frame)
{
    switch (m_state) {
    case State::waiting:
        m_unsent.append(frame::encode(frame));
        return;
    case State::connected:
        if (m_socket)
            m_socket->write(frame::encode(frame));
        return;
    // Dropped without a word; send() has already answered its caller with an error in this state.
    case State::gone:
        return;
    }
}

void SocketMessenger::goAway()
{
    if (m_state == State::gone)
        return;
    // Set before the rest, so that a nested call returns at the check above and disconnected is
    // posted once.
    m_state = State::gone;
    m_silence.stop();
    m_frameDue.stop();
    m_unsent.clear();
    if (m_socket) {
        StreamSocket* const socket = m_socket;
        // Otherwise the abort could come back here through the socket's disconnected signal. The
        // deletion is deferred because this may be running inside one of the socket's own signals.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    // Failures arrive later, like any reply.
    const QByteArray reply = disconnectedReply();
    std::map<std::uint32_t, BinaryReply> pending;
    pending.swap(m_pending);
    for (auto& [callId, onReply] : pending) {
        QMetaObject::invokeMethod(this, [onReply = std::move(onReply), reply] { onReply(reply); },
            Qt::QueuedConnection);
    }
    // Posted after the failed replies, so every pending callback has run before anyone hears of
    // the disconnect.
    QMetaObject::invokeMethod(this, [this] { emit disconnected(); }, Qt::QueuedConnection);
}

}
