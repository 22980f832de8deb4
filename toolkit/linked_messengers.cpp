/*
 * Passes messages between two ends in one process through Qt's event loop: send() queues receive()
 * on the peer, whose handler's reply is queued back on the sender. Neither handler nor reply
 * callback therefore runs inside send().
 */
#include "toolkit/linked_messengers.h"

namespace pemmo {

LinkedMessengers::LinkedMessengers()
    : m_host(std::make_unique<LinkedMessenger>())
    , m_engine(std::make_unique<LinkedMessenger>())
{
    m_host->m_peer = m_engine.get();
    m_engine->m_peer = m_host.get();
}

void LinkedMessenger::send(const std::string& channel, const QByteArray& message, BinaryReply onReply)
{
    // Replies come back through this end, so a reply for a dead sender is dropped with it.
    QPointer<LinkedMessenger> self(this);
    BinaryReply deliverReply = [self, onReply = std::move(onReply)](const QByteArray& reply) {
        if (!self || !onReply)
            return;
        QMetaObject::invokeMethod(self, [onReply, reply] { onReply(reply); }, Qt::QueuedConnection);
    };
    // The peer pointer turns null once the other end is destroyed; the sender still gets an empty
    // reply, queued as usual.
    if (!m_peer) {
        deliverReply({});
        return;
    }
    // With the peer as context, Qt drops the call if the peer dies first, and then no reply comes.
    QMetaObject::invokeMethod(
        m_peer, [peer = m_peer, channel, message, deliverReply] { peer->receive(channel, message, deliverReply); },
        Qt::QueuedConnection);
}

void LinkedMessenger::setMessageHandler(const std::string& channel, BinaryHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

void LinkedMessenger::receive(const std::string& channel, const QByteArray& message, BinaryReply reply)
{
    const auto it = m_handlers.find(channel);
    if (it == m_handlers.end()) {
        reply({});
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const BinaryHandler handler = it->second;
    handler(message, std::move(reply));
}

}
