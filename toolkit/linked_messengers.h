#pragma once

#include "toolkit/binary_messenger.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

namespace pemmo {

// One end of an in-process link: what one side sends reaches the other side's handlers.
class LinkedMessenger final : public QObject, public BinaryMessenger {
    Q_OBJECT
public:
    void send(const std::string& channel, const QByteArray& message, BinaryReply onReply) override;
    void setMessageHandler(const std::string& channel, BinaryHandler handler) override;

private:
    friend class LinkedMessengers;
    void receive(const std::string& channel, const QByteArray& message, BinaryReply reply);

    QPointer<LinkedMessenger> m_peer;
    std::map<std::string, BinaryHandler, std::less<>> m_handlers;
};

// Two linked ends in one process, as the host and the desk engine share one.
class LinkedMessengers {
public:
    LinkedMessengers();

    LinkedMessenger& host() { return *m_host; }
    LinkedMessenger& engine() { return *m_engine; }

private:
    std::unique_ptr<LinkedMessenger> m_host;
    std::unique_ptr<LinkedMessenger> m_engine;
};

}
