#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/socket_frame.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

namespace pemmo {

class StreamSocket;

// A messenger to an engine in another process, over a local socket. Calls made before
// the socket is attached wait for it; once the peer is gone (it closed, died, or sent a
// malformed frame) every pending and later call fails with a "disconnected" error reply.
class SocketMessenger final : public QObject, public BinaryMessenger {
    Q_OBJECT
public:
    explicit SocketMessenger(QObject* parent = nullptr);
    ~SocketMessenger() override;

    // Takes the connected socket (it becomes this messenger's child). Only the first counts.
    void attach(StreamSocket* socket);
    // A peer that sends a frame longer than this (at most frame::maxLength) is gone; for
    // peers whose messages are small. Before the attach.
    void limitFrames(std::uint32_t maxLength) { m_reader = FrameReader(maxLength); }
    // A peer that sends nothing for this long is gone too; for peers that keep talking
    // or soon hang up. Before the attach.
    void closeWhenSilentFor(int ms);
    // A peer must send its first frame whole within this long of the connection, and
    // every later one within this long of its first byte: one that trickles a byte now
    // and then is gone too. Before the attach.
    void closeUnlessFramesWithin(int ms) { m_frameMs = ms; }
    // Marks the peer gone without a socket, as when a child process ends before connecting.
    void detach();
    // Ends the link from this side, first handing the peer what is already written.
    void close();

    bool isConnected() const { return m_state == State::connected; }
    bool isGone() const { return m_state == State::gone; }

    void send(const std::string& channel, const QByteArray& message, BinaryReply onReply) override;
    void setMessageHandler(const std::string& channel, BinaryHandler handler) override;

    // A short command for the engine itself rather than a channel ("raise", "close").
    void sendControl(const QString& command);

signals:
    void controlReceived(const QString& command);
    // Emitted once, later on the event loop, when the peer is gone.
    void disconnected();

private:
    enum class State : std::uint8_t { waiting, connected, gone };

    void readFrames();
    void frameOverdue();
    void dispatch(Frame frame);
    void write(const Frame& frame);
    void goAway();

    State m_state = State::waiting;
    QPointer<StreamSocket> m_socket;
    FrameReader m_reader;
    // 0: the peer may be silent for as long as it likes.
    int m_silentMs = 0;
    QTimer m_silence;
    // 0: a frame may take as long as it likes.
    int m_frameMs = 0;
    QTimer m_frameDue;
    std::uint64_t m_framesRead = 0;
    QByteArray m_unsent;
    std::uint32_t m_lastCallId = 0;
    std::map<std::uint32_t, BinaryReply> m_pending;
    std::map<std::string, BinaryHandler, std::less<>> m_handlers;
};

}
