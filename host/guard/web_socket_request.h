#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>

class QObject;

namespace pemmo {

// One request over a WebSocket, as a browser's debugging protocol makes them: the socket
// opens to `url`, `text` goes out, and every text message that comes back is offered to
// the reply reader until it reads one as the answer.
struct WebSocketRequest {
    QUrl url;
    QString text;
    // The largest message taken from the other side.
    qint64 largestMessageBytes = 0;
    // How long the whole request may take.
    int timeoutMs = 0;
};

// Reads a message that came back: the answer's result, or none for a message that is
// not the answer.
using WebSocketReply = std::function<std::optional<bool>(const QString& message)>;
// Called once: with the answer's result, or false when the socket closed, or the time
// ran out, first.
using WebSocketDone = std::function<void(bool result)>;

// Sends the request; the socket lives as a child of `context` and ends with it. Its
// module (below) is loaded at the first request, not with the program; without it every
// request is done with false, later, and the log says why.
void sendOverWebSocket(const WebSocketRequest& request, QObject* context, WebSocketReply reply, WebSocketDone done);
// The same through the module `moduleFile` in the modules' folder.
void sendOverWebSocket(const WebSocketRequest& request, QObject* context, WebSocketReply reply, WebSocketDone done,
    const QString& moduleFile);

// The module that speaks WebSocket (Qt's WebSockets and the network libraries it
// brings, which only the doomscrolling guard's closing of a browser tab needs), and its
// one entry point: sendOverWebSocket itself.
inline constexpr char webSocketModule[] = "pemmo-web-socket.so";
inline constexpr char webSocketEntry[] = "pemmoSendOverWebSocket";
using SendOverWebSocket = void (*)(const WebSocketRequest& request, QObject* context, WebSocketReply reply, WebSocketDone done);

}
