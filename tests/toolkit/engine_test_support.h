#pragma once

#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "toolkit/socket_messenger.h"
#include "toolkit/stream_socket.h"

#include <QDir>
#include <QUuid>
#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

namespace pemmo::test {

// Two connected local sockets in this process.
struct SocketLink {
    StreamListener server;
    std::unique_ptr<StreamSocket> client = std::make_unique<StreamSocket>();
    StreamSocket* accepted = nullptr;

    // False when the link could not be made.
    bool open()
    {
        const QString path = QDir::tempPath() + QStringLiteral("/pemmo-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        if (!server.listenAt(path) || !client->connectTo(path))
            return false;
        return waitUntil([this] { return (accepted = server.nextPendingConnection()) != nullptr; });
    }
};

// Two messengers talking over a real local socket.
struct MessengerLink {
    SocketLink sockets;
    SocketMessenger server;
    SocketMessenger client;

    bool open()
    {
        if (!sockets.open())
            return false;
        server.attach(sockets.accepted);
        client.attach(sockets.client.release());
        return server.isConnected() && client.isConnected();
    }
};

}
