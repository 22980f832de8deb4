#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pemmo::test {

// The proxy at a server's public address, on 127.0.0.1 at a free port: clients set to use
// it as their HTTP proxy (Qt's application proxy, httplib's set_proxy) reach a public host
// name that no resolver here knows, and it passes each request on to the server at
// 127.0.0.1 as a reverse proxy would: the Host the client named, the request in origin
// form, and X-Forwarded-For naming the client as `clientAddress` (a computer elsewhere).
// Answers, push streams among them, flow back as they come. Stopped when the object goes.
class FrontProxy {
public:
    explicit FrontProxy(std::string clientAddress);
    ~FrontProxy();
    FrontProxy(const FrontProxy&) = delete;
    FrontProxy& operator=(const FrontProxy&) = delete;

    // 0 when it could not listen.
    int port() const { return m_port; }
    // The server's port on 127.0.0.1; connections before it is set are closed.
    void forwardTo(int serverPort) { m_serverPort = serverPort; }
    // Requests passed on so far.
    int forwarded() const { return m_forwarded; }
    // Requests whose path begins with `pathPrefix` reach the server, but its reply never
    // reaches the client: the connection closes once the server has answered, as a
    // network that fails at that moment does. "" passes every reply again.
    void dropRepliesTo(std::string pathPrefix);
    // The same, but the reply reaches the client `delayMs` after the server answered.
    void delayRepliesTo(std::string pathPrefix, int delayMs);
    // Replies dropped so far.
    int dropped() const { return m_dropped; }

private:
    void acceptLoop();
    void relay(int client);
    void track(int socket);

    std::string m_clientAddress;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_serverPort = 0;
    std::atomic<int> m_forwarded = 0;
    std::atomic<int> m_dropped = 0;
    // Whose replies are held back, and how long: none are when the prefix is empty;
    // never passed on when the delay is negative.
    std::string m_heldPrefix;
    int m_heldDelayMs = -1;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}
