#pragma once

#include <QUrl>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace pemmo::test {

// One reply the loopback server gives, and how slowly it gives it.
struct ScriptedReply {
    int status = 200;
    // Sent as given; "Content-Type" defaults to "application/json" when not among them.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Waits before the status line and headers go out.
    int headDelayMs = 0;
    // Waits after the head before the body goes out.
    int bodyDelayMs = 0;
    // Holds the head back until the server stops: a reply that never arrives.
    bool neverFinishHead = false;
    // Sends the head, then holds the body back until the server stops.
    bool neverFinishBody = false;
    // Sends the head, then the body over and over without end, as fast as the client
    // takes it, until the client goes or the server stops.
    bool endlessBody = false;

    static ScriptedReply json(std::string body, int status = 200)
    {
        ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
};

// One request as the server received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    // The request target exactly as sent (path and encoded query).
    std::string target;
    // Query parameters, decoded.
    std::multimap<std::string, std::string> query;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    std::string queryValue(const std::string& name) const
    {
        const auto found = query.find(name);
        return found == query.end() ? std::string() : found->second;
    }
    std::string header(const std::string& lowerName) const
    {
        const auto found = headers.find(lowerName);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A small HTTP server on 127.0.0.1 at a free port, answering every method and path
// with replies the test scripts: queued replies in order, then the script, then the
// fallback (404). It stands in for the outside services in tests.
class LoopbackServer {
public:
    using Script = std::function<ScriptedReply(const ReceivedRequest& request)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    int port() const { return m_port; }

    void enqueue(ScriptedReply reply);
    void setScript(Script script);
    void setFallback(ScriptedReply reply);

    std::vector<ReceivedRequest> requests() const;
    std::size_t requestCount() const;

    // Stops listening and releases every held reply; the destructor does this too.
    void stop();

private:
    ScriptedReply nextReply(const ReceivedRequest& request);
    // Sleeps up to ms, or until stop(); false when stopped.
    bool pause(int ms);
    void holdUntilStopped();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<ScriptedReply> m_queue;
    std::size_t m_queueNext = 0;
    Script m_script;
    ScriptedReply m_fallback;
    std::vector<ReceivedRequest> m_requests;
};

}
