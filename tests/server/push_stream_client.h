#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace pemmo::test {

// A socket connected to a server on this computer's `port` from the loopback address
// `fromAddress` (127.x.y.z), as from another client; -1 when it cannot connect.
inline int connectFrom(const char* fromAddress, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from {};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, fromAddress, &from.sin_addr);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One connection to a server on a plain socket, from a loopback address of the test's
// choosing, that sends a request as written and collects what comes back, so a test can
// wait for a line without a thread.
class RawConnection {
public:
    RawConnection(int port, const std::string& request, const char* fromAddress = "127.0.0.1")
        : m_fd(connectFrom(fromAddress, port))
        , m_port(port)
    {
        if (m_fd >= 0 && ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            close();
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Reads until `text` has come (after what was already taken) or the time is up.
    bool waitFor(const std::string& text, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const auto found = m_received.find(text, m_taken);
            if (found != std::string::npos) {
                m_taken = found + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count())))
                return false;
        }
    }
    // Sends more of the request; false when the connection is gone.
    bool send(const std::string& text)
    {
        return m_fd >= 0 && ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Whether the server has taken from its socket every byte sent on this connection,
    // waiting for it up to the time given: the kernel's table of sockets shows what the
    // server's end of this connection still has queued.
    bool waitUntilTaken(int timeoutMs = 5000) const
    {
        sockaddr_in local {};
        socklen_t length = sizeof local;
        if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (queuedAtServer(ntohs(local.sin_port)) == 0)
                return true;
            ::poll(nullptr, 0, 10);
        }
        return false;
    }
    // Everything received so far: the head, then the chunks as sent.
    const std::string& received() const { return m_received; }
    bool isOpen() const { return m_fd >= 0; }
    // Whether the server has closed its end: waits for it up to the time given.
    bool closedByPeer(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_fd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count())))
                break;
        }
        return m_fd < 0;
    }

private:
    bool readSome(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        pollfd waiting { m_fd, POLLIN, 0 };
        if (::poll(&waiting, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            close();
            return false;
        }
        m_received.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Bytes the server's end of the connection from `clientPort` has not read yet; -1
    // when it is not found. Lines of /proc/net/tcp: "sl local rem st tx_queue:rx_queue …",
    // ports in hexadecimal after the addresses.
    long queuedAtServer(unsigned clientPort) const
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, localAddress, remoteAddress, state, queues;
            fields >> slot >> localAddress >> remoteAddress >> state >> queues;
            const auto portOf = [](const std::string& address) { return std::stoul(address.substr(address.find(':') + 1), nullptr, 16); };
            if (localAddress.empty() || remoteAddress.empty() || queues.empty() || portOf(localAddress) != static_cast<unsigned long>(m_port)
                || portOf(remoteAddress) != clientPort)
                continue;
            return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
        return -1;
    }

    int m_fd = -1;
    int m_port = 0;
    std::string m_received;
    std::size_t m_taken = 0;
};

// Holds one push stream of a server open.
class PushStreamClient : public RawConnection {
public:
    PushStreamClient(int port, const std::string& token)
        : RawConnection(port,
            "GET /v1/push/live HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                + (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") + "\r\n")
    {
    }
};

}
