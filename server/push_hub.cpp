/*
 * Keeps the open streams of each user and writes a line to them when there is news. Streams are
 * held weakly and leave the list through their close callback or when a newer one pushes them out.
 * One mutex guards the lists, the count and the relay; sinks and relay are called after it is
 * released, through strong pointers taken under it.
 */
#include "server/push_hub.h"

#include <algorithm>

namespace pemmo::server {

void PushHub::subscribe(const std::string& uid, const std::shared_ptr<StreamSink>& sink)
{
    std::uint64_t id = 0;
    std::shared_ptr<StreamSink> oldest;
    {
        const std::lock_guard lock(m_mutex);
        id = m_nextId++;
        auto& entries = m_streams[uid];
        // Unlisted at once, not when its close completes: streams opened together must
        // not all close the same one.
        if (entries.size() >= maxStreamsPerUser) {
            oldest = entries.front().sink.lock();
            entries.erase(entries.begin());
            --m_open;
        }
        entries.push_back({ id, sink });
        ++m_open;
    }
    // Closed without the mutex: the close may run the callback into unsubscribe, which locks it.
    if (oldest)
        oldest->close();
    // The callback holds a bare this, so the hub must outlive every sink that can still close.
    sink->whenClosed([this, uid, id] { unsubscribe(uid, id); });
}

void PushHub::unsubscribe(const std::string& uid, std::uint64_t id)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_streams.find(uid);
    if (found == m_streams.end())
        return;
    auto& entries = found->second;
    const auto before = entries.size();
    std::erase_if(entries, [id](const Entry& entry) { return entry.id == id; });
    // Takes off nothing for a stream that subscribe has already unlisted: with eight open, a ninth
    // leaves the count at eight, also after the oldest has closed.
    m_open -= before - entries.size();
    if (entries.empty())
        m_streams.erase(found);
}

void PushHub::sendTo(const std::vector<std::shared_ptr<StreamSink>>& sinks)
{
    for (const auto& sink : sinks)
        sink->send(inboxLine);
}

void PushHub::deliver(const std::string& uid)
{
    std::vector<std::shared_ptr<StreamSink>> sinks;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_streams.find(uid);
        if (found == m_streams.end())
            return;
        for (const auto& entry : found->second) {
            if (auto sink = entry.sink.lock())
                sinks.push_back(std::move(sink));
        }
    }
    sendTo(sinks);
}

void PushHub::deliverToAll()
{
    std::vector<std::shared_ptr<StreamSink>> sinks;
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& [uid, entries] : m_streams) {
            for (const auto& entry : entries) {
                if (auto sink = entry.sink.lock())
                    sinks.push_back(std::move(sink));
            }
        }
    }
    sendTo(sinks);
}

void PushHub::publish(const std::string& uid)
{
    deliver(uid);
    std::shared_ptr<PushRelay> relay;
    {
        const std::lock_guard lock(m_mutex);
        // The copy keeps the relay alive through its publish, even if setRelay replaces it
        // meanwhile.
        relay = m_relay;
    }
    if (relay)
        relay->publish(uid);
}

void PushHub::setRelay(std::shared_ptr<PushRelay> relay)
{
    const std::lock_guard lock(m_mutex);
    m_relay = std::move(relay);
}

std::size_t PushHub::openStreams() const
{
    const std::lock_guard lock(m_mutex);
    return m_open;
}

}
