#include "toolkit/session_bus_probe.h"

#include "toolkit/x11_display.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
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

// Every message begins with this many bytes: byte order, type, flags, version, the body's
// length, the serial and the header fields' length.
constexpr std::size_t fixedHeaderBytes = 16;
// The messages the probe reads are short: a longer one is nobody's answer to it.
constexpr std::size_t longestMessageBytes = 64 * 1024;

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

// A method call with no arguments. `flags` as the wire format has them.
struct Call {
    std::uint32_t serial;
    std::uint8_t flags;
    std::string_view path;
    std::string_view destination;
    std::string_view interface;
    std::string_view member;
};

std::string callMessage(const Call& call)
{
    Marshal m;
    constexpr std::uint8_t methodCall = 1;
    for (const std::uint8_t b : { std::uint8_t('l'), methodCall, call.flags, std::uint8_t(1) })
        m.byte(b);
    m.uint32(0); // body length
    m.uint32(call.serial);
    m.uint32(0); // header fields' length, set below
    const std::size_t fieldsStart = m.bytes().size();
    struct Field {
        std::uint8_t code;
        char type;
        std::string_view value;
    };
    for (const Field& field : { Field { 1, 'o', call.path }, Field { 6, 's', call.destination },
             Field { 2, 's', call.interface }, Field { 3, 's', call.member } }) {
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

// The bus's own Hello, the first call of every connection.
constexpr Call hello { 1, 0, "/org/freedesktop/DBus", "org.freedesktop.DBus", "org.freedesktop.DBus", "Hello" };
// The desktop's accessibility service handing out its bus's address. Not started for the
// asking: the toolkit only asks a service that already runs.
constexpr std::uint8_t noAutoStart = 0x2;
constexpr Call getAccessibilityAddress { 2, noAutoStart, "/org/a11y/bus", "org.a11y.Bus", "org.a11y.Bus", "GetAddress" };

// What of a message read off the wire the probe needs.
struct Message {
    std::uint8_t type = 0;
    std::uint32_t replySerial = 0;
    std::string signature;
    std::string body;
    bool isBigEndian = false;
};

// Reads a message's fields, in the byte order it was written in.
class Unmarshal {
public:
    // Reading from `at`; alignments count from the start of `bytes`.
    Unmarshal(std::string_view bytes, bool isBigEndian, std::size_t at = 0)
        : m_bytes(bytes)
        , m_isBigEndian(isBigEndian)
        , m_at(at)
    {
    }
    bool align(std::size_t to)
    {
        m_at = (m_at + to - 1) / to * to;
        return m_at <= m_bytes.size();
    }
    std::optional<std::uint8_t> byte()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    std::optional<std::uint32_t> uint32()
    {
        if (!align(4) || m_bytes.size() - m_at < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = static_cast<std::uint8_t>(m_bytes[m_at + static_cast<std::size_t>(m_isBigEndian ? i : 3 - i)]);
            value = value << 8 | b;
        }
        m_at += 4;
        return value;
    }
    // A text of `length` bytes and its closing nul.
    std::optional<std::string> text(std::size_t length)
    {
        if (m_at > m_bytes.size() || m_bytes.size() - m_at <= length)
            return std::nullopt;
        std::string value(m_bytes.substr(m_at, length));
        m_at += length + 1;
        return value;
    }
    std::optional<std::string> text()
    {
        const std::optional<std::uint32_t> length = uint32();
        return length ? text(*length) : std::nullopt;
    }
    std::optional<std::string> signature()
    {
        const std::optional<std::uint8_t> length = byte();
        return length ? text(*length) : std::nullopt;
    }
    std::size_t at() const { return m_at; }

private:
    std::string_view m_bytes;
    bool m_isBigEndian;
    std::size_t m_at = 0;
};

// A whole message, whose header fields take `fieldsLength` bytes; nothing when its
// header cannot be read.
std::optional<Message> parseMessage(std::string_view bytes, std::size_t fieldsLength)
{
    Message message { .type = static_cast<std::uint8_t>(bytes[1]), .isBigEndian = bytes[0] == 'B' };
    Unmarshal header(bytes.substr(0, fixedHeaderBytes + fieldsLength), message.isBigEndian, fixedHeaderBytes);
    while (header.align(8) && header.at() < fixedHeaderBytes + fieldsLength) {
        const std::optional<std::uint8_t> code = header.byte();
        const std::optional<std::string> type = header.signature();
        if (!code || !type || type->size() != 1)
            return std::nullopt;
        constexpr std::uint8_t replySerialField = 5;
        constexpr std::uint8_t signatureField = 8;
        switch ((*type)[0]) {
        case 'u': {
            const std::optional<std::uint32_t> value = header.uint32();
            if (!value)
                return std::nullopt;
            if (*code == replySerialField)
                message.replySerial = *value;
            break;
        }
        case 's':
        case 'o':
            if (!header.text())
                return std::nullopt;
            break;
        case 'g': {
            std::optional<std::string> value = header.signature();
            if (!value)
                return std::nullopt;
            if (*code == signatureField)
                message.signature = std::move(*value);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    const std::size_t bodyStart = (fixedHeaderBytes + fieldsLength + 7) / 8 * 8;
    message.body = std::string(bytes.substr(std::min(bodyStart, bytes.size())));
    return message;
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

// A connection to a bus, authenticated as this user and greeted, on which the probe may
// call further.
class Conversation {
public:
    // Connects, authenticates as this user and says hello.
    Answer greet(const Endpoint& endpoint, const Deadline& deadline);
    // After a greeting answered: the address of the accessibility bus the desktop's
    // service gives out; nothing when no such service runs, or it gives no address.
    std::optional<std::string> accessibilityAddress(const Deadline& deadline);

private:
    // The next whole message; nothing on silence, hang-up, or a message too long.
    std::optional<Message> nextMessage(const Deadline& deadline);

    Socket m_socket;
    // What the bus sent that is not yet read.
    std::string m_received;
    bool m_isGreeted = false;
};

Answer Conversation::greet(const Endpoint& endpoint, const Deadline& deadline)
{
    sockaddr_un place {};
    place.sun_family = AF_UNIX;
    const std::size_t offset = endpoint.isAbstract ? 1 : 0;
    if (endpoint.path.empty() || endpoint.path.size() + offset >= sizeof place.sun_path)
        return Answer::unreachable;
    std::memcpy(place.sun_path + offset, endpoint.path.data(), endpoint.path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + endpoint.path.size()
        + (endpoint.isAbstract ? 0 : 1));
    m_socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket.fd < 0)
        return Answer::unreachable;
    // A full backlog is a daemon that stopped taking connections: it is silent.
    if (::connect(m_socket.fd, reinterpret_cast<const sockaddr*>(&place), length) != 0)
        return errno == EAGAIN ? Answer::silent : Answer::unreachable;
    std::string uid;
    for (const char digit : std::to_string(::geteuid())) {
        constexpr std::string_view hex = "0123456789abcdef";
        uid += hex[static_cast<unsigned char>(digit) >> 4];
        uid += hex[static_cast<unsigned char>(digit) & 0xF];
    }
    std::string said;
    if (!sendAll(m_socket.fd, std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)
        || !receive(m_socket.fd, said, deadline, [](const std::string& bytes) { return bytes.find("\r\n") != std::string::npos; }))
        return Answer::silent;
    // Turned away (another user's bus, say): the bus answers, and so will libdbus's own try.
    if (!said.starts_with("OK "))
        return Answer::answers;
    // The reply's fixed header is enough: its second byte says a return or an error.
    if (!sendAll(m_socket.fd, "BEGIN\r\n" + callMessage(hello), deadline)
        || !receive(m_socket.fd, m_received, deadline, [](const std::string& bytes) { return bytes.size() >= fixedHeaderBytes; }))
        return Answer::silent;
    m_isGreeted = true;
    return Answer::answers;
}

std::optional<Message> Conversation::nextMessage(const Deadline& deadline)
{
    std::size_t fieldsLength = 0;
    std::size_t length = 0;
    const auto whole = [&](const std::string& bytes) {
        if (bytes.size() < fixedHeaderBytes)
            return false;
        Unmarshal lengths(bytes, bytes[0] == 'B');
        lengths.align(4);
        lengths.uint32();
        const std::uint32_t body = lengths.uint32().value_or(0);
        lengths.uint32();
        fieldsLength = lengths.uint32().value_or(0);
        length = (fixedHeaderBytes + fieldsLength + 7) / 8 * 8 + body;
        return length > longestMessageBytes || bytes.size() >= length;
    };
    if (!receive(m_socket.fd, m_received, deadline, whole) || length > longestMessageBytes)
        return std::nullopt;
    std::optional<Message> message = parseMessage(std::string_view(m_received).substr(0, length), fieldsLength);
    m_received.erase(0, length);
    return message;
}

std::optional<std::string> Conversation::accessibilityAddress(const Deadline& deadline)
{
    if (!m_isGreeted || !sendAll(m_socket.fd, callMessage(getAccessibilityAddress), deadline))
        return std::nullopt;
    // The bus's own words come first (Hello's reply, the name it gave): passed over.
    for (;;) {
        const std::optional<Message> message = nextMessage(deadline);
        if (!message)
            return std::nullopt;
        if (message->replySerial != getAccessibilityAddress.serial)
            continue;
        constexpr std::uint8_t methodReturn = 2;
        if (message->type != methodReturn || message->signature != "s")
            return std::nullopt;
        return Unmarshal(message->body, message->isBigEndian).text();
    }
}

// The answer of the first endpoint of `address` that can be tried.
Answer askAddress(std::string_view address, const Deadline& deadline)
{
    Answer result = Answer::unreachable;
    for (const Endpoint& endpoint : endpointsOf(address)) {
        result = Conversation().greet(endpoint, deadline);
        if (result != Answer::unreachable)
            break;
    }
    return result;
}

// Where the toolkit's accessibility bridge goes when the environment names no bus: the
// bus the X display names, else the one the desktop's service on the session bus gives
// out; asked in turn. Unreachable when neither names one, or the session bus does not
// answer (without it the bridge starts nowhere).
Answer askDesktopAccessibility(std::string_view sessionAddress, const Deadline& deadline)
{
    for (const Endpoint& endpoint : endpointsOf(sessionAddress)) {
        Conversation session;
        switch (session.greet(endpoint, deadline)) {
        case Answer::unreachable:
            continue;
        case Answer::silent:
            return Answer::unreachable;
        case Answer::answers:
            break;
        }
        std::optional<std::string> address = x11AccessibilityBus();
        if (!address)
            address = session.accessibilityAddress(deadline);
        return address ? askAddress(*address, deadline) : Answer::unreachable;
    }
    return Answer::unreachable;
}

// Runs `asking` on a thread of its own, which ends by itself once the deadline passes:
// nobody need wait for it.
std::future<Answer> askOnItsOwnThread(int limitMs, std::function<Answer(const Deadline&)> asking)
{
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = answer->get_future();
    std::thread([limitMs, answer, asking = std::move(asking)] {
        const Deadline deadline(limitMs);
        answer->set_value(asking(deadline));
    }).detach();
    return future;
}

}

std::future<Answer> ask(std::string_view address, int limitMs)
{
    if (endpointsOf(address).empty()) {
        std::promise<Answer> unreachable;
        unreachable.set_value(Answer::unreachable);
        return unreachable.get_future();
    }
    return askOnItsOwnThread(limitMs, [address = std::string(address)](const Deadline& deadline) {
        return askAddress(address, deadline);
    });
}

std::future<Answer> askAccessibility(std::string_view sessionAddress, int limitMs)
{
    return askOnItsOwnThread(limitMs, [sessionAddress = std::string(sessionAddress)](const Deadline& deadline) {
        return askDesktopAccessibility(sessionAddress, deadline);
    });
}

StartProbe::StartProbe(int limitMs)
    : m_limitMs(limitMs)
{
    m_started.start();
    const std::string session = qgetenv(sessionVariable).toStdString();
    if (!session.empty())
        m_asked.push_back({ sessionVariable, "the bus at $" + std::string(sessionVariable), ask(session, limitMs) });
    if (const QByteArray accessibility = qgetenv(accessibilityVariable); !accessibility.isEmpty()) {
        m_asked.push_back({ accessibilityVariable, "the bus at $" + std::string(accessibilityVariable),
            ask(accessibility.toStdString(), limitMs) });
    } else {
        // Named nowhere in the environment, the accessibility bus is found where the
        // toolkit finds it; pointing the toolkit at none keeps it from there as well.
        m_asked.push_back({ accessibilityVariable, "the accessibility bus the desktop names",
            askAccessibility(session, limitMs) });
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
        qWarning("%s: %s does not answer within %d ms; starting without it", program, asked.where.c_str(), m_limitMs);
    }
    m_asked.clear();
}

}
