#include "toolkit/session_bus_probe.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pemmo::bus_probe {

namespace {

struct Endpoint {
    std::string path;
    bool isAbstract = false;
};

// The unix endpoints of an address list; other transports are left out.
std::vector<Endpoint> endpointsOf(std::string_view address)
{
    std::vector<Endpoint> endpoints;
    while (!address.empty()) {
        const std::size_t end = std::min(address.find(';'), address.size());
        std::string_view entry = address.substr(0, end);
        address.remove_prefix(std::min(end + 1, address.size()));
        constexpr std::string_view unixPrefix = "unix:";
        if (!entry.starts_with(unixPrefix))
            continue;
        entry.remove_prefix(unixPrefix.size());
        while (!entry.empty()) {
            const std::size_t comma = std::min(entry.find(','), entry.size());
            const std::string_view pair = entry.substr(0, comma);
            entry.remove_prefix(std::min(comma + 1, entry.size()));
            for (const auto& [key, isAbstract] : { std::pair { std::string_view("path="), false }, { "abstract=", true } }) {
                if (pair.starts_with(key))
                    endpoints.push_back({ std::string(pair.substr(key.size())), isAbstract });
            }
        }
    }
    return endpoints;
}

// A D-Bus message, little-endian: the bytes a field needs, aligned as the wire format asks.
class Marshal {
public:
    void byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void align(std::size_t to)
    {
        while (m_bytes.size() % to != 0)
            byte(0);
    }
    void uint32(std::uint32_t value)
    {
        align(4);
        for (int shift = 0; shift < 32; shift += 8)
            byte(static_cast<std::uint8_t>(value >> shift));
    }
    void text(std::string_view value)
    {
        uint32(static_cast<std::uint32_t>(value.size()));
        m_bytes.append(value);
        byte(0);
    }
    void signature(std::string_view value)
    {
        byte(static_cast<std::uint8_t>(value.size()));
        m_bytes.append(value);
        byte(0);
    }
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// The bus's own Hello, the first call of every connection.
std::string helloMessage()
{
    Marshal m;
    constexpr std::uint8_t methodCall = 1;
    for (const std::uint8_t b : { std::uint8_t('l'), methodCall, std::uint8_t(0), std::uint8_t(1) })
        m.byte(b);
    m.uint32(0); // body length
    m.uint32(1); // serial
    m.uint32(0); // header fields' length, set below
    const std::size_t fieldsStart = m.bytes().size();
    struct Field {
        std::uint8_t code;
        char type;
        std::string_view value;
    };
    for (const Field& field : { Field { 1, 'o', "/org/freedesktop/DBus" }, Field { 6, 's', "org.freedesktop.DBus" },
             Field { 2, 's', "org.freedesktop.DBus" }, Field { 3, 's', "Hello" } }) {
        m.align(8);
        m.byte(field.code);
        m.signature(std::string_view(&field.type, 1));
        m.text(field.value);
    }
    const auto length = static_cast<std::uint32_t>(m.bytes().size() - fieldsStart);
    std::memcpy(m.bytes().data() + fieldsStart - 4, &length, 4);
    m.align(8);
    return std::move(m.bytes());
}

class Deadline {
public:
    explicit Deadline(int limitMs)
        : m_limitMs(limitMs)
    {
        m_clock.start();
    }
    [[nodiscard]] int leftMs() const { return static_cast<int>(std::max<qint64>(0, m_limitMs - m_clock.elapsed())); }

private:
    int m_limitMs;
    QElapsedTimer m_clock;
};

// Waits for the socket to be ready for `events`; false once the deadline passed.
bool waitFor(int fd, short events, const Deadline& deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, deadline.leftMs());
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, std::string_view bytes, const Deadline& deadline)
{
    while (!bytes.empty()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (sent > 0)
            bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads until `enough` says the bytes so far suffice; false on silence, hang-up or error.
template<typename Enough>
bool receive(int fd, std::string& bytes, const Deadline& deadline, Enough enough)
{
    while (!enough(bytes)) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        char buffer[512];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Connects, authenticates as this user and says hello.
Answer askAt(const Endpoint& endpoint, const Deadline& deadline)
{
    sockaddr_un place {};
    place.sun_family = AF_UNIX;
    const std::size_t offset = endpoint.isAbstract ? 1 : 0;
    if (endpoint.path.empty() || endpoint.path.size() + offset >= sizeof place.sun_path)
        return Answer::unreachable;
    std::memcpy(place.sun_path + offset, endpoint.path.data(), endpoint.path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + endpoint.path.size()
        + (endpoint.isAbstract ? 0 : 1));
    const Socket socket { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) };
    if (socket.fd < 0)
        return Answer::unreachable;
    // A full backlog is a daemon that stopped taking connections: it is silent.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&place), length) != 0)
        return errno == EAGAIN ? Answer::silent : Answer::unreachable;
    std::string uid;
    for (const char digit : std::to_string(::geteuid())) {
        constexpr std::string_view hex = "0123456789abcdef";
        uid += hex[static_cast<unsigned char>(digit) >> 4];
        uid += hex[static_cast<unsigned char>(digit) & 0xF];
    }
    std::string said;
    if (!sendAll(socket.fd, std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)
        || !receive(socket.fd, said, deadline, [](const std::string& bytes) { return bytes.find("\r\n") != std::string::npos; }))
        return Answer::silent;
    // Turned away (another user's bus, say): the bus answers, and so will libdbus's own try.
    if (!said.starts_with("OK "))
        return Answer::answers;
    said.clear();
    // The reply's fixed header: its second byte says a return or an error.
    constexpr std::size_t fixedHeader = 16;
    if (!sendAll(socket.fd, "BEGIN\r\n" + helloMessage(), deadline)
        || !receive(socket.fd, said, deadline, [](const std::string& bytes) { return bytes.size() >= fixedHeader; }))
        return Answer::silent;
    return Answer::answers;
}

}

std::future<Answer> ask(std::string_view address, int limitMs)
{
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = answer->get_future();
    std::vector<Endpoint> endpoints = endpointsOf(address);
    if (endpoints.empty()) {
        answer->set_value(Answer::unreachable);
        return future;
    }
    // The thread ends by itself once its deadline passes; nobody need wait for it.
    std::thread([endpoints = std::move(endpoints), limitMs, answer] {
        const Deadline deadline(limitMs);
        Answer result = Answer::unreachable;
        for (const Endpoint& endpoint : endpoints) {
            result = askAt(endpoint, deadline);
            if (result != Answer::unreachable)
                break;
        }
        answer->set_value(result);
    }).detach();
    return future;
}

StartProbe::StartProbe(int limitMs)
    : m_limitMs(limitMs)
{
    m_started.start();
    for (const char* variable : { sessionVariable, accessibilityVariable }) {
        const QByteArray address = qgetenv(variable);
        if (!address.isEmpty())
            m_asked.push_back({ variable, ask(address.toStdString(), limitMs) });
    }
}

void StartProbe::settle(const char* program, const std::function<bool()>& stopping)
{
    // A little past the threads' own deadline: their answers are the better ones.
    constexpr int graceMs = 100;
    constexpr auto slice = std::chrono::milliseconds(20);
    for (Asked& asked : m_asked) {
        while (asked.answer.wait_for(slice) != std::future_status::ready) {
            if (m_started.elapsed() > m_limitMs + graceMs || (stopping && stopping()))
                break;
        }
        const bool ready = asked.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (ready && asked.answer.get() != Answer::silent)
            continue;
        qputenv(asked.variable, noBus);
        if (stopping && stopping())
            continue;
        qWarning("%s: the bus at $%s does not answer within %d ms; starting without it", program, asked.variable, m_limitMs);
    }
    m_asked.clear();
}

}
