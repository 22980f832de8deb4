#pragma once

#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "toolkit/socket_messenger.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>
#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

namespace pemmo::test {

// Two connected local sockets in this process.
struct SocketLink {
    QLocalServer server;
    std::unique_ptr<QLocalSocket> client = std::make_unique<QLocalSocket>();
    QLocalSocket* accepted = nullptr;

    // False when the link could not be made.
    bool open()
    {
        const QString name = QStringLiteral("pemmo-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        if (!server.listen(name))
            return false;
        client->connectToServer(server.fullServerName());
        if (!waitUntil([this] { return server.hasPendingConnections(); }))
            return false;
        accepted = server.nextPendingConnection();
        return accepted && client->waitForConnected(5000);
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
