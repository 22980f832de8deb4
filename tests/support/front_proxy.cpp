/*
 * Relays HTTP requests from local clients to a server on another loopback port, rewriting each
 * request head on the way. One thread accepts connections, each connection gets a thread for its
 * requests, and that thread starts another for the bytes coming back. Sockets and threads are
 * listed under one mutex. A relay that ends only shuts its sockets down, and the destructor joins
 * the threads before it closes any of them. The held prefix and delay share that mutex and are
 * looked up once per request, just before its head is sent.
 */
#include "tests/support/front_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>

namespace pemmo::test {

namespace {

// Tested before each read, not after: a buffer of exactly 65536 bytes without a full head still
// gets one more read, so it can grow to 81920.
constexpr std::size_t maxHeadBytes = 64 * 1024;

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One send may take only part of the bytes, so it goes on with the rest. MSG_NOSIGNAL turns a
// closed peer into a false return, where SIGPIPE would end the test program.
bool sendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Blocks until something arrives and appends it, so a head split over several reads is put
// together in the buffer. False means the stream ended or failed; the two are not told apart.
bool readMore(int socket, std::string& buffer)
{
    char chunk[16 * 1024];
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct PassedHead {
    std::string text;
    std::string target;
    std::size_t bodyBytes = 0;
};

// The client's request head as the server gets it; nothing for one this proxy does not pass
// (a body of unknown length among them).
std::optional<PassedHead> passOn(const std::string& head, const std::string& clientAddress)
{
    std::istringstream lines(head);
    std::string line;
    if (!std::getline(lines, line))
        return std::nullopt;
    std::istringstream requestLine(line);
    std::string method;
    std::string target;
    std::string version;
    // The '\r' that getline leaves at the end counts as white space here, so it does not stick to
    // the version.
    if (!(requestLine >> method >> target >> version))
        return std::nullopt;
    if (target.rfind("http://", 0) == 0) {
        const auto path = target.find('/', 7);
        target = path == std::string::npos ? "/" : target.substr(path);
    }
    PassedHead passed { method + " " + target + " " + version + "\r\n", target };
    std::string forwardedFor = clientAddress;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto colon = line.find(':');
        if (line.empty() || colon == std::string::npos)
            continue;
        const std::string name = lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "proxy-connection")
            continue;
        if (name == "transfer-encoding")
            return std::nullopt;
        // Held back until all lines are read, then written once at the end. A client's own value
        // "a" goes first, with this proxy's client address after it.
        if (name == "x-forwarded-for") {
            forwardedFor = value + ", " + clientAddress;
            continue;
        }
        if (name == "content-length")
            passed.bodyBytes = std::stoul(value);
        passed.text += line + "\r\n";
    }
    // The loop skips the empty line, so the second line break here is what ends the head.
    passed.text += "X-Forwarded-For: " + forwardedFor + "\r\n\r\n";
    return passed;
}

}

// Binding to port 0 lets the system choose, and getsockname tells which port it chose. If a step
// fails, the port stays 0 and no thread starts. The socket already listens when the thread starts,
// so early clients wait in its queue.
FrontProxy::FrontProxy(std::string clientAddress)
    : m_clientAddress(std::move(clientAddress))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// The order matters: the flag is set first, then shutting the listener down wakes accept4, and
// once the acceptor is joined no new connection can add a thread.
FrontProxy::~FrontProxy()
{
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    // A relay may still add its reply thread after a swap, so this repeats until the list is
    // empty. The joins run without the lock, because relays need it to finish.
    for (;;) {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(m_mutex);
            for (const int socket : m_sockets)
                ::shutdown(socket, SHUT_RDWR);
            threads.swap(m_threads);
        }
        if (threads.empty())
            break;
        for (auto& thread : threads)
            thread.join();
    }
    // Closed only after every join, so no thread can use a descriptor number that the system has
    // given to something else.
    for (const int socket : m_sockets)
        ::close(socket);
    if (m_listener >= 0)
        ::close(m_listener);
}

void FrontProxy::dropRepliesTo(std::string pathPrefix)
{
    delayRepliesTo(std::move(pathPrefix), -1);
}

void FrontProxy::delayRepliesTo(std::string pathPrefix, int delayMs)
{
    const std::lock_guard lock(m_mutex);
    m_heldPrefix = std::move(pathPrefix);
    m_heldDelayMs = delayMs;
}

void FrontProxy::track(int socket)
{
    const std::lock_guard lock(m_mutex);
    m_sockets.push_back(socket);
    // The flag is set before the destructor goes through the list, so a socket added too late for
    // that pass is shut down here and its thread cannot block for ever.
    if (m_stopping)
        ::shutdown(socket, SHUT_RDWR);
}

void FrontProxy::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        track(client);
        // Taken only after track has released the same mutex, which cannot be locked twice by one
        // thread.
        const std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, client] { relay(client); });
    }
}

void FrontProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    track(server);
    const sockaddr_in address = loopback(m_serverPort);
    if (m_serverPort == 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    // The delay of the reply to the request that went out last, set before it goes, so
    // every byte the server sends after it belongs to that reply; -1 drops it, 0 passes it.
    const auto held = std::make_shared<std::atomic<int>>(0);
    {
        const std::lock_guard lock(m_mutex);
        // The reply thread can outlive this call, so it shares ownership of the delay instead of
        // referring to a local.
        m_threads.emplace_back([this, client, server, held] {
            std::string bytes;
            while (readMore(server, bytes)) {
                // Taking the value resets it to 0, so only the first bytes of a reply wait and the
                // rest of it streams on at once.
                if (const int delayMs = held->exchange(0); delayMs < 0) {
                    ++m_dropped;
                    break;
                } else if (delayMs > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                }
                if (!sendAll(client, bytes))
                    break;
                bytes.clear();
            }
            ::shutdown(client, SHUT_RDWR);
        });
    }
    std::string buffer;
    for (;;) {
        std::size_t headEnd = std::string::npos;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > maxHeadBytes || !readMore(client, buffer)) {
                ::shutdown(server, SHUT_RDWR);
                return;
            }
        }
        // For "GET / HTTP/1.1\r\nHost: a\r\n\r\nxy" the end is found at 23: the first 25 bytes are
        // parsed, 27 are erased, and "xy" stays as the start of the body.
        const auto passed = passOn(buffer.substr(0, headEnd + 2), m_clientAddress);
        buffer.erase(0, headEnd + 4);
        if (!passed)
            break;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_heldPrefix.empty() && passed->target.rfind(m_heldPrefix, 0) == 0)
                *held = m_heldDelayMs;
        }
        if (!sendAll(server, passed->text))
            break;
        ++m_forwarded;
        std::size_t left = passed->bodyBytes;
        while (left > 0) {
            if (buffer.empty() && !readMore(client, buffer))
                break;
            // The buffer may already hold the next request: with 10 bytes there and 4 left of the
            // body, 4 are sent and 6 stay for the next round.
            const std::size_t part = std::min(left, buffer.size());
            if (!sendAll(server, std::string_view(buffer).substr(0, part)))
                break;
            buffer.erase(0, part);
            left -= part;
        }
        if (left > 0)
            break;
    }
    ::shutdown(server, SHUT_RDWR);
}

}
