#pragma once

// What the server's load benches speak to it with: plain sockets from loopback addresses
// of their choosing, requests written by hand, and a loop of one request at a pet's pace.

#include "tests/server/push_stream_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pemmo::bench {

using Clock = std::chrono::steady_clock;

// A user's writes come at a pet's busiest pace in the benches, not as fast as they can: a
// user writes at most a budget a minute, which a loop without pause runs out of at once.
inline constexpr auto petsBusiestPace = std::chrono::milliseconds(20);

// A connection on a plain socket from a loopback address of the bench's choosing.
class Socket {
public:
    Socket(int port, const std::string& from)
        : m_fd(pemmo::test::connectFrom(from.c_str(), port))
    {
    }
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool send(std::string_view bytes)
    {
        while (m_fd >= 0 && !bytes.empty()) {
            const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                close();
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return m_fd >= 0;
    }

    // Whatever has come, without waiting; false once the peer has closed.
    bool poll(std::string& into, int waitMs = 0)
    {
        if (m_fd < 0)
            return false;
        pollfd waiting { m_fd, POLLIN, 0 };
        if (::poll(&waiting, 1, waitMs) <= 0)
            return true;
        char buffer[64 * 1024];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            close();
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    // One whole reply: its status, or 0 when the connection ends first or `limit` passes.
    // The body is counted, and kept only when `body` is given: a list of 300 MiB need not
    // be held here.
    int reply(std::chrono::seconds limit, std::size_t* bodyBytes = nullptr, std::string* body = nullptr)
    {
        std::string received;
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        std::size_t got = 0;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                const auto field = received.find("Content-Length: ");
                length = field != std::string::npos && field < headEnd ? std::stoul(received.substr(field + 16)) : 0;
                got = received.size() - headEnd;
                if (!body)
                    received.resize(headEnd);
            }
            if (headEnd != std::string::npos && got >= length) {
                if (bodyBytes)
                    *bodyBytes = length;
                if (body)
                    *body = received.substr(headEnd);
                return std::atoi(received.c_str() + 9);
            }
            std::string more;
            if (!poll(headEnd == std::string::npos ? received : more, 100))
                return 0;
            got += more.size();
            if (body)
                received += more;
        }
        return 0;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

inline std::string request(const std::string& method, const std::string& path, const std::string& token, const std::string& body)
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string counted(const std::map<int, int>& statuses)
{
    std::string out;
    for (const auto& [status, count] : statuses)
        out += " " + std::to_string(count) + "x" + std::to_string(status);
    return out.empty() ? " none" : out;
}


// Replies to requests sent one after another: their times and statuses.
struct Replies {
    std::vector<double> ms;
    std::map<int, int> statuses;

    // "p50 … ms  p99 … ms  max … ms  replies: 500x200"
    [[nodiscard]] std::string summary() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
        };
        char line[160];
        std::snprintf(line, sizeof line, "p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms  replies:", at(0.5), at(0.99),
            sorted.empty() ? 0.0 : sorted.back());
        return line + counted(statuses);
    }
};

// The request, sent every `every` for `phase` on a connection of its own from `from`,
// opened again when a reply is not 200 or the server closes it.
inline Replies paced(int port, const std::string& from, const std::string& request, std::chrono::milliseconds every,
    std::chrono::seconds phase)
{
    Replies replies;
    const auto end = Clock::now() + phase;
    auto socket = std::make_unique<Socket>(port, from);
    for (auto next = Clock::now(); Clock::now() < end; next = std::max(next + every, Clock::now())) {
        std::this_thread::sleep_until(next);
        const auto sent = Clock::now();
        if (!socket->isOpen())
            socket = std::make_unique<Socket>(port, from);
        socket->send(request);
        const int status = socket->reply(std::chrono::seconds(30));
        replies.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++replies.statuses[status];
        if (status != 200)
            socket = std::make_unique<Socket>(port, from);
    }
    return replies;
}

}
