#pragma once

#include "server/http_message.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pemmo::server {

// Carries announcements to the other server processes that share one database.
class PushRelay {
public:
    virtual ~PushRelay() = default;
    virtual void publish(const std::string& uid) = 0;
};

// The open push streams of this process, by user, and the fan-out of announcements:
// to this process's streams at once, and through the relay to the others.
class PushHub {
public:
    // What a stream is sent when its user's inbox has news.
    static constexpr const char* inboxLine = "event: inbox\n";
    static constexpr const char* keepAliveLine = ": keep-alive\n";

    // Streams one user may hold open at once; a new one beyond them closes the oldest
    // (a stream whose peer vanished without a word stays open until a write fails).
    static constexpr std::size_t maxStreamsPerUser = 8;

    // The stream stays registered until it closes.
    void subscribe(const std::string& uid, const std::shared_ptr<StreamSink>& sink);
    // Announces to every stream of the user, here and in the other processes.
    void publish(const std::string& uid);
    // Announces to this process's streams of the user only (what the relay brings in).
    void deliver(const std::string& uid);
    // Announces to every stream of this process: after the relay lost its connection,
    // what it missed is not known.
    void deliverToAll();
    void setRelay(std::shared_ptr<PushRelay> relay);
    [[nodiscard]] std::size_t openStreams() const;

private:
    struct Entry {
        std::uint64_t id = 0;
        std::weak_ptr<StreamSink> sink;
    };
    void unsubscribe(const std::string& uid, std::uint64_t id);
    void sendTo(const std::vector<std::shared_ptr<StreamSink>>& sinks);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<Entry>> m_streams;
    std::uint64_t m_nextId = 1;
    std::size_t m_open = 0;
    std::shared_ptr<PushRelay> m_relay;
};

}
