/*
 * Opens a socket, sends the text once connected and offers each text message to the reply reader
 * until it gives a result. Answer, disconnection and timeout all end in one shared function, so
 * the first of them reports and tears the socket down. The timer is a child of the socket and goes
 * with it.
 */
#include "host/guard/web_socket_request.h"

#include <QTimer>
#include <QWebSocket>
#include <memory>

// The module's entry point (web_socket_request.h).
extern "C" Q_DECL_EXPORT void pemmoSendOverWebSocket(
    const pemmo::WebSocketRequest& request, QObject* context, pemmo::WebSocketReply reply, pemmo::WebSocketDone done)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, context);
    socket->setMaxAllowedIncomingFrameSize(request.largestMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(request.largestMessageBytes);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    // Done once: the first of the answer, a closed socket or the timeout.
    auto finish = std::make_shared<pemmo::WebSocketDone>([socket, done = std::move(done)](bool result) {
        done(result);
        socket->abort();
        // Deletion waits for the event loop, as this runs inside a signal of the socket or its
        // timer.
        socket->deleteLater();
    });
    auto once = [finish](bool result) {
        // Emptied before it runs: a disconnected signal raised by abort() then finds nothing to
        // call.
        if (*finish)
            std::exchange(*finish, {})(result);
    };
    QObject::connect(timeout, &QTimer::timeout, socket, [once] { once(false); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [once] { once(false); });
    QObject::connect(socket, &QWebSocket::connected, socket, [socket, text = request.text] { socket->sendTextMessage(text); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [once, reply = std::move(reply)](const QString& message) {
        if (const std::optional<bool> result = reply(message))
            once(*result);
    });
    timeout->start(request.timeoutMs);
    socket->open(request.url);
}
