/*
 * Hands a WebSocket request to a function looked up at run time in a module file; without that
 * function, `done` gets false after the call has returned.
 */
#include "host/guard/web_socket_request.h"

#include "toolkit/module_library.h"
#include "toolkit/post_later.h"

namespace pemmo {

void sendOverWebSocket(const WebSocketRequest& request, QObject* context, WebSocketReply reply, WebSocketDone done)
{
    sendOverWebSocket(request, context, std::move(reply), std::move(done), QString::fromLatin1(webSocketModule));
}

void sendOverWebSocket(const WebSocketRequest& request, QObject* context, WebSocketReply reply, WebSocketDone done,
    const QString& moduleFile)
{
    // The cast is unchecked: the module's entry must have exactly the SendOverWebSocket signature.
    const auto send = reinterpret_cast<SendOverWebSocket>(moduleLibrary::entry(moduleFile, webSocketEntry));
    if (!send) {
        qInfo("WebSocket: %s cannot be reached without the module", qPrintable(request.url.toString()));
        postLater([done = std::move(done)] { done(false); });
        return;
    }
    send(request, context, std::move(reply), std::move(done));
}

}
