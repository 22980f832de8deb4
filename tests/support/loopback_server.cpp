/*
 * Runs an httplib server on a thread of its own and answers requests with replies chosen by the
 * test. One handler, registered for five methods and all paths, copies the request, has it
 * recorded and a reply picked, then plays out that reply's delays and holds. The replies, the
 * request log and the stop flag share one mutex, and a condition variable wakes the waiting
 * handlers when the server stops.
 */
#include "tests/support/loopback_server.h"

#include <httplib.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace pemmo::test {

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

ReceivedRequest received(const httplib::Request& request)
{
    ReceivedRequest out;
    out.method = request.method;
    out.path = request.path;
    out.target = request.target;
    for (const auto& [name, value] : request.params)
        out.query.emplace(name, value);
    // A header sent twice keeps its last value, while a repeated query parameter keeps every
    // value.
    for (const auto& [name, value] : request.headers)
        out.headers[lowerCase(name)] = value;
    out.body = request.body;
    return out;
}

}

LoopbackServer::LoopbackServer()
    : m_server(std::make_unique<httplib::Server>())
{
    m_fallback.status = 404;
    // Each connection serves one request, so an idle client does not occupy a worker between
    // requests.
    m_server->set_keep_alive_max_count(1);
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        const ScriptedReply reply = nextReply(received(request));
        // When the hold ends the server is stopping, so the pause below returns false and the
        // handler leaves before it fills in the reply.
        if (reply.neverFinishHead)
            holdUntilStopped();
        if (!pause(reply.headDelayMs))
            return;

        response.status = reply.status;
        std::string contentType = "application/json";
        for (const auto& [name, value] : reply.headers) {
            // Kept apart because the content setters below take the type as an argument and write
            // that header themselves.
            if (lowerCase(name) == "content-type")
                contentType = value;
            else
                response.set_header(name, value);
        }
        if (reply.endlessBody) {
            // The provider runs after this handler has returned, so it owns a copy of the body. It
            // is called again and again until it returns false.
            response.set_chunked_content_provider(contentType, [this, body = reply.body](std::size_t, httplib::DataSink& sink) {
                return pause(0) && sink.write(body.data(), body.size());
            });
            return;
        }
        if (!reply.neverFinishBody && reply.bodyDelayMs <= 0) {
            response.set_content(reply.body, contentType);
            return;
        }
        // A content provider lets the head go out before the body is written.
        response.set_content_provider(reply.body.size(), contentType,
            [this, reply](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (reply.neverFinishBody) {
                    holdUntilStopped();
                    return false;
                }
                // Only the first call waits. If a 10-byte body goes out in two parts, the call at
                // offset 0 pauses and the later one writes at once.
                if (offset == 0 && !pause(reply.bodyDelayMs))
                    return false;
                sink.write(reply.body.data() + offset, length);
                return true;
            });
    };
    m_server->Get(".*", answer);
    m_server->Post(".*", answer);
    m_server->Put(".*", answer);
    m_server->Delete(".*", answer);
    m_server->Patch(".*", answer);

    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The socket listens from here on, so connections made before the thread runs wait in its backlog.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The server ignores a stop that comes before it runs, so a server stopped at once
    // would listen for ever: wait until it runs.
    for (int waitedMs = 0; m_port > 0 && !m_server->is_running() && waitedMs < 5000; ++waitedMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

QUrl LoopbackServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void LoopbackServer::enqueue(ScriptedReply reply)
{
    const std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(reply));
}

void LoopbackServer::setScript(Script script)
{
    const std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

void LoopbackServer::setFallback(ScriptedReply reply)
{
    const std::lock_guard lock(m_mutex);
    m_fallback = std::move(reply);
}

// Returns a copy made under the lock, so a test can go through it while requests still arrive.
std::vector<ReceivedRequest> LoopbackServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::requestCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

// The flag changes under the lock, so no waiter can miss the wake-up. Held handlers are released
// before the join, which would otherwise wait for them for ever, and the lock is dropped first
// because they need it to leave.
void LoopbackServer::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

ScriptedReply LoopbackServer::nextReply(const ReceivedRequest& request)
{
    std::unique_lock lock(m_mutex);
    m_requests.push_back(request);
    // Used replies stay in the queue and only the index moves, so a reply queued after the others
    // ran out is served before the script again.
    if (m_queueNext < m_queue.size())
        return m_queue[m_queueNext++];
    // The script is copied and run without the lock, so it may itself call enqueue or requests
    // without a deadlock.
    if (m_script) {
        const Script script = m_script;
        lock.unlock();
        return script(request);
    }
    return m_fallback;
}

// With 0 it does not wait and only reports whether the server still runs.
bool LoopbackServer::pause(int ms)
{
    std::unique_lock lock(m_mutex);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    return !m_stopping;
}

void LoopbackServer::holdUntilStopped()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stopping; });
}

}
