#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace pemmo {

// A connected stream socket (a local one, or TCP over loopback) on Qt's event loop: what
// is written goes out as the socket takes it, what comes in is announced by readyRead, and
// the peer's hang-up or a failure closes it and says disconnected, once. The pet speaks
// only to its own processes and to the browser on this machine this way; Qt's sockets
// would bring its network library, and some ten more, into every pet at its start.
class StreamSocket final : public QIODevice {
    Q_OBJECT
public:
    explicit StreamSocket(QObject* parent = nullptr);
    ~StreamSocket() override;
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // Takes the descriptor of a connected socket, which it closes when it ends.
    void adopt(int descriptor);
    // Connects to the local socket at `path`; false, with errorString() saying why, when
    // nobody listens there.
    [[nodiscard]] bool connectTo(const QString& path);

    [[nodiscard]] bool isConnected() const { return m_descriptor >= 0; }
    [[nodiscard]] int descriptor() const { return m_descriptor; }
    // Why the connection failed; empty while it is up, and when the peer hung up.
    [[nodiscard]] QString failure() const { return m_failure; }
    // Closes at once; what was not sent yet is dropped.
    void abort();
    // Closes once what was written is sent.
    void disconnectFromPeer();
    // Sends what it can without waiting; false when the socket is closed.
    bool flush();
    bool waitForBytesWritten(int msecs) override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    void close() override;

signals:
    void disconnected();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void receive();
    // Sends what the socket takes now; false when it failed.
    bool send();
    void watchWrites();
    void drop(const QString& why);

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    QByteArray m_in;
    QByteArray m_out;
    QString m_failure;
    bool m_closeWhenSent = false;
};

// Waits for connections: at a local socket that only this user may reach, or on a port
// of 127.0.0.1. Connections are taken one by one after newConnection.
class StreamListener final : public QObject {
    Q_OBJECT
public:
    explicit StreamListener(QObject* parent = nullptr);
    ~StreamListener() override;
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    // Listens at `path`, in place of any socket left there; the socket is made for its
    // owner alone. False, with errorString() saying why, when it cannot.
    [[nodiscard]] bool listenAt(const QString& path);
    // Listens on 127.0.0.1 at a port the system picks (port()).
    [[nodiscard]] bool listenOnLoopback();
    [[nodiscard]] bool isListening() const { return m_descriptor >= 0; }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString errorString() const { return m_error; }
    // A connection waiting, the listener's child until the caller takes it; null when none waits.
    [[nodiscard]] StreamSocket* nextPendingConnection();
    // Stops listening and removes the socket it made.
    void close();

signals:
    void newConnection();

private:
    [[nodiscard]] bool listenOn(int descriptor);

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_acceptable;
    QString m_path;
    quint16 m_port = 0;
    QString m_error;
};

}
