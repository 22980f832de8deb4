#pragma once

#include <QByteArray>
#include <functional>
#include <string>

namespace pemmo {

// Delivers a reply message; an empty message means nobody handles the channel.
using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// Carries encoded messages between the UI program and its host. Messages and
// replies always arrive later on the event loop, never inside the sender's call.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    virtual void send(const std::string& channel, const QByteArray& message, BinaryReply onReply) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string& channel, BinaryHandler handler) = 0;
};

}
