#include "server/http_server.h"

#include "server/body_rooms.h"
#include "server/growing_body.h"
#include "server/minute_log.h"
#include "server/sql_connection.h"
#include "server/tally.h"
#include "server/tls_certificates.h"
#include "server/trusted_proxies.h"
#include "server/work_pool.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace pemmo::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Beast reads as much as the connection's buffer has room for, and the buffer of a head
// has room for a few hundred bytes: a body is read with this much room instead, given
// back once it is read, so a large backup is not read in thousands of small pieces.
constexpr std::size_t bodyReadBytes = 64 * 1024;

// The socket under a connection's stream, plain or TLS.
tcp::socket& socketOf(tcp::socket& socket)
{
    return socket;
}
tcp::socket& socketOf(beast::tcp_stream& stream)
{
    return stream.socket();
}
tcp::socket& socketOf(TlsStream& stream)
{
    return stream.next_layer().socket();
}
// The layer that keeps a connection's time limits.
beast::tcp_stream& timedOf(beast::tcp_stream& stream)
{
    return stream;
}
beast::tcp_stream& timedOf(TlsStream& stream)
{
    return stream.next_layer();
}

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmedOws(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The refusal of a body's transfer codings, if any (RFC 9112 6.1, 6.3): only a final
// "chunked", applied once, says where a body ends, and anything else would let this
// server and a proxy in front of it split the stream into different requests (400, and
// the connection closes); any coding before that final one this server cannot undo (501).
std::optional<Response> refusedCodings(std::string_view field)
{
    std::vector<std::string> codings;
    while (!field.empty()) {
        const auto comma = field.find(',');
        const auto element = trimmedOws(field.substr(0, std::min(comma, field.size())));
        field = comma == std::string_view::npos ? std::string_view() : field.substr(comma + 1);
        // A coding's parameters do not change which coding it is.
        const auto name = trimmedOws(element.substr(0, std::min(element.find(';'), element.size())));
        if (!name.empty())
            codings.push_back(lowerCase(name));
    }
    const auto chunked = std::count(codings.begin(), codings.end(), "chunked");
    if (codings.empty() || codings.back() != "chunked" || chunked > 1)
        return errorResponse(400, "the request's body is framed by a final chunked coding only");
    if (codings.size() > 1)
        return errorResponse(501, "the request's body has a transfer coding this server does not undo");
    return std::nullopt;
}

using RequestMessage = http::request<GrowingBody>;

// The head as the routes see it; its body comes later.
Request requestOf(const RequestMessage& message)
{
    Request request;
    request.method = std::string(message.method_string());
    const std::string_view target = message.target();
    const auto question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query = parseForm(target.substr(question + 1));
    for (const auto& field : message)
        request.headers[lowerCase(field.name_string())] = std::string(field.value());
    return request;
}

// What a connection holds while it lives: its place among all connections, its charge to
// the client of its last request, and with TLS the certificates it began with.
struct ConnectionHold {
    std::shared_ptr<void> place;
    std::shared_ptr<void> charge;
    std::string chargedTo;
    std::shared_ptr<void> certificates;
};

// What every connection of one listener shares.
struct Served {
    const Router& router;
    ConnectionLimits limits;
    RequestWorkers workers;
    const TrustedProxies& proxies;
    std::shared_ptr<Tally> connections;
    std::shared_ptr<BodyRooms> rooms;
    // Any signed-in user can make a write meet a full database again and again.
    std::shared_ptr<MinuteLog> noRoom = std::make_shared<MinuteLog>("the database has no room for writes");

    // A connection charged to the client, and to the wider networks it lies in; nothing
    // when any of them holds its share.
    [[nodiscard]] std::shared_ptr<void> connectionFor(const std::string& client) const
    {
        return connections->forShares(sharesOf(client, limits.maxPerClient, limits.maxPer56, limits.maxPer48), 1);
    }
};

// Who a request's work takes turns as: its user, or a caller not signed in by its
// address, an IPv6 one by its /48, so a routed prefix is one party however many /64s it
// spreads over.
std::string partyOf(const Request& request)
{
    if (request.verifiedCaller)
        return "user " + *request.verifiedCaller;
    const auto networks = widerNetworksOf(request.clientAddress);
    return "address " + (networks.empty() ? request.clientAddress : networks.back());
}

// A reply that never ends, once its head is out: texts go out as HTTP chunks, in order,
// on the connection's strand; a keep-alive text fills every quiet interval. A peer that
// does not take a write within the keep-alive interval is dropped, and so is one that
// has closed its end. Costs a socket (with TLS, its state), a timer and a small buffer;
// no thread.
template<typename Stream>
class StreamConnection : public StreamSink, public std::enable_shared_from_this<StreamConnection<Stream>> {
public:
    StreamConnection(Stream stream, std::shared_ptr<ReplyStream> spec, ConnectionHold hold)
        : m_stream(std::move(stream))
        , m_timer(m_stream.get_executor())
        , m_spec(std::move(spec))
        , m_hold(std::move(hold))
    {
    }

    void start(std::string head)
    {
        asio::dispatch(m_stream.get_executor(), [self = this->shared_from_this(), head = std::move(head)]() mutable {
            // Registered before the head can reach the peer: whatever it does once it sees
            // the stream open is announced on it. Texts sent meanwhile queue behind the head.
            if (self->m_spec->opened)
                self->m_spec->opened(self);
            self->m_queue.push_front(std::move(head));
            self->m_rawFront = true;
            self->writeNext();
            self->watchPeer();
            self->armKeepAlive();
        });
    }

    void send(std::string text) override
    {
        asio::post(m_stream.get_executor(), [self = this->shared_from_this(), text = std::move(text)]() mutable {
            self->enqueue(std::move(text));
        });
    }

    void close() override
    {
        asio::post(m_stream.get_executor(), [self = this->shared_from_this()] { self->shut(); });
    }

    void whenClosed(std::function<void()> closed) override
    {
        const std::lock_guard lock(m_closedMutex);
        if (m_isClosed) {
            if (closed)
                closed();
            return;
        }
        m_closed = std::move(closed);
    }

private:
    // At most this many texts wait; a peer that falls further behind loses the newest,
    // and a text already waiting is not queued twice.
    static constexpr std::size_t maxQueued = 16;

    void enqueue(std::string text)
    {
        if (!socketOf(m_stream).is_open())
            return;
        const bool waiting = std::find(m_queue.begin() + (m_writing ? 1 : 0), m_queue.end(), text) != m_queue.end();
        if (waiting || m_queue.size() >= maxQueued)
            return;
        m_queue.push_back(std::move(text));
        writeNext();
    }

    static std::string chunk(const std::string& text)
    {
        char size[20];
        std::snprintf(size, sizeof size, "%zx\r\n", text.size());
        return size + text + "\r\n";
    }

    void writeNext()
    {
        if (m_writing || m_queue.empty() || !socketOf(m_stream).is_open())
            return;
        m_writing = true;
        m_writeStartedAt = std::chrono::steady_clock::now();
        if (!m_rawFront)
            m_queue.front() = chunk(m_queue.front());
        m_rawFront = false;
        asio::async_write(m_stream, asio::buffer(m_queue.front()),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                self->m_writing = false;
                self->m_queue.pop_front();
                if (ec) {
                    self->shut();
                    return;
                }
                self->m_lastWrite = std::chrono::steady_clock::now();
                self->writeNext();
            });
    }

    // The peer sends nothing after its request; a read ends only when it goes.
    void watchPeer()
    {
        m_stream.async_read_some(asio::buffer(m_scratch), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                self->shut();
            else
                self->watchPeer();
        });
    }

    void armKeepAlive()
    {
        m_timer.expires_after(m_spec->keepAliveEvery);
        m_timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || !socketOf(self->m_stream).is_open())
                return;
            const auto now = std::chrono::steady_clock::now();
            if (self->m_writing && now - self->m_writeStartedAt >= self->m_spec->keepAliveEvery) {
                self->shut();
                return;
            }
            if (!self->m_writing && now - self->m_lastWrite >= self->m_spec->keepAliveEvery - std::chrono::seconds(1))
                self->enqueue(self->m_spec->keepAliveText);
            self->armKeepAlive();
        });
    }

    void shut()
    {
        if (!socketOf(m_stream).is_open())
            return;
        beast::error_code ignored;
        socketOf(m_stream).shutdown(tcp::socket::shutdown_both, ignored);
        socketOf(m_stream).close(ignored);
        m_timer.cancel();
        std::function<void()> closed;
        {
            const std::lock_guard lock(m_closedMutex);
            m_isClosed = true;
            closed = std::move(m_closed);
        }
        if (closed)
            closed();
    }

    Stream m_stream;
    asio::steady_timer m_timer;
    std::shared_ptr<ReplyStream> m_spec;
    // Its places among the connections, held while the stream is open.
    ConnectionHold m_hold;
    std::deque<std::string> m_queue;
    bool m_writing = false;
    // The head goes out as it is; every later text as a chunk.
    bool m_rawFront = false;
    std::chrono::steady_clock::time_point m_writeStartedAt;
    std::chrono::steady_clock::time_point m_lastWrite = std::chrono::steady_clock::now();
    std::array<char, 64> m_scratch {};
    std::mutex m_closedMutex;
    std::function<void()> m_closed;
    bool m_isClosed = false;
};

// A database's message without its severity and the lines of detail and hints after it.
std::string firstLineOf(std::string_view message)
{
    message = message.substr(0, message.find('\n'));
    for (const std::string_view severity : { "ERROR:", "FATAL:" }) {
        if (message.rfind(severity, 0) == 0)
            message = trimmedOws(message.substr(severity.size()));
    }
    return std::string(message);
}

// One connection's requests, one after another; Stream is beast::tcp_stream or, for
// HTTPS, TlsStream.
template<typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool isTls = std::is_same_v<Stream, TlsStream>;

    Session(Stream stream, std::shared_ptr<const Served> served, ConnectionHold hold, const asio::ip::address& peer)
        : m_stream(std::move(stream))
        , m_served(std::move(served))
        , m_router(m_served->router)
        , m_limits(m_served->limits)
        , m_hold(std::move(hold))
        , m_peer(peer)
        // What a proxy passes on is not this computer's, whatever the proxy's own address.
        , m_fromLoopback(peer.is_loopback() && !m_served->proxies.isProxy(peer))
    {
        beast::error_code ec;
        // Replies go out whole in one write; waiting to batch them only adds latency.
        socketOf(m_stream).set_option(tcp::no_delay(true), ec);
    }

    void start()
    {
        if constexpr (isTls) {
            timedOf(m_stream).expires_after(m_limits.readTimeout);
            m_stream.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (ec)
                    self->close();
                else
                    self->readNext();
            });
        } else {
            readNext();
        }
    }

private:
    void readNext()
    {
        // A reply to a head that cannot be read owes nothing to the request before it.
        m_head = {};
        m_charged.reset();
        m_roomRefusal.reset();
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_limits.maxHeaderBytes));
        // The body's limit is its route's, set once the head names the route.
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        timedOf(m_stream).expires_after(m_limits.readTimeout);
        m_headScanned = 0;
        m_headLines = 0;
        readHead();
    }

    // The head is read whole and its lines counted before it is parsed, so one of more
    // fields than any client sends is refused before a field of it is stored.
    void readHead()
    {
        switch (scanHead()) {
        case HeadScan::complete: {
            beast::error_code ec;
            m_buffer.consume(m_parser->put(m_buffer.data(), ec));
            onHeader(ec == http::error::need_more ? http::error::partial_message : ec);
            return;
        }
        case HeadScan::tooLarge:
            m_lingerAfterReply = true;
            send(errorResponse(431, "the request's head is too large"), false);
            return;
        case HeadScan::tooManyFields:
            m_lingerAfterReply = true;
            send(errorResponse(431, "the request's head has too many fields"), false);
            return;
        case HeadScan::incomplete:
            break;
        }
        const auto room = beast::read_size(m_buffer, m_limits.maxHeaderBytes);
        m_stream.async_read_some(m_buffer.prepare(room), [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
            self->m_buffer.commit(bytes);
            // A peer gone before its head was whole is owed no answer.
            if (ec)
                self->close();
            else
                self->readHead();
        });
    }

    enum class HeadScan { incomplete, complete, tooLarge, tooManyFields };

    // Looks at the bytes come since the last look for the empty line that ends a head,
    // counting the lines on the way.
    HeadScan scanHead()
    {
        const auto data = m_buffer.data();
        const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
        for (auto end = bytes.find('\n', m_headScanned); end != std::string_view::npos; end = bytes.find('\n', end + 1)) {
            if (end >= 3 && bytes.substr(end - 3, 4) == "\r\n\r\n")
                return HeadScan::complete;
            // The request line, then its fields.
            if (++m_headLines > m_limits.maxHeaderFields + 1)
                return HeadScan::tooManyFields;
        }
        m_headScanned = bytes.size();
        return bytes.size() >= m_limits.maxHeaderBytes ? HeadScan::tooLarge : HeadScan::incomplete;
    }

    // A connection from a proxy carries the requests of many clients, one after another:
    // it is charged to the client of its latest request. False when that client holds
    // its share of connections already.
    bool chargeTo(const std::string& client)
    {
        if (client == m_hold.chargedTo)
            return true;
        auto charge = m_served->connectionFor(client);
        if (!charge)
            return false;
        m_hold.charge = std::move(charge);
        m_hold.chargedTo = client;
        return true;
    }

    // Whether the error ends the connection without a word.
    static bool isGone(const beast::error_code& ec)
    {
        return ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted
            || ec == asio::error::connection_reset || ec == asio::error::eof;
    }

    // The route and the caller are settled from the head: a request that would be
    // refused is refused before its body is read, and a body is read only up to what
    // its route takes.
    void onHeader(beast::error_code ec)
    {
        if (isGone(ec)) {
            close();
            return;
        }
        if (ec) {
            send(errorResponse(ec == http::error::header_limit ? 431 : 400, "the request is not readable HTTP"), false);
            return;
        }
        // Two of these would let this server and a proxy in front of it read one request
        // as different ones (RFC 9112 3.2, 6.3).
        const auto& message = m_parser->get();
        for (const auto field : { http::field::host, http::field::content_length, http::field::transfer_encoding }) {
            if (message.count(field) > 1) {
                send(errorResponse(400, "the request repeats a header that must come once"), false);
                return;
            }
        }
        if (const auto coding = message.find(http::field::transfer_encoding); coding != message.end()) {
            if (auto refused = refusedCodings(coding->value())) {
                m_lingerAfterReply = true;
                send(std::move(*refused), false);
                return;
            }
        }
        m_head = requestOf(message);
        m_head.fromLoopback = m_fromLoopback;
        m_head.clientAddress = m_served->proxies.clientOf(m_peer, m_head.header("x-forwarded-for"));
        if (!chargeTo(m_head.clientAddress)) {
            send(errorResponse(429, "too many connections from your address"), false);
            return;
        }
        m_choice = m_router.choose(m_head);
        const auto length = m_parser->content_length();
        if (!m_choice.early && length && *length > m_choice.plan.maxBodyBytes)
            m_choice.early = errorResponse(413, "the request is too large");
        // What the body may take: the length its head says, or when chunked its route's most.
        const std::uint64_t bodyBytes = m_parser->is_done() ? 0 : length.value_or(m_choice.plan.maxBodyBytes);
        if (!m_choice.early) {
            m_choice.early = m_router.admit(m_head, m_choice.plan, bodyBytes);
            if (!m_choice.early)
                m_charged = bodyBytes;
        }
        if (!m_choice.early && !m_parser->is_done()) {
            m_choice.early = m_served->rooms->forBody({ m_head.verifiedCaller, m_head.clientAddress }, bodyBytes, m_bodyRoom);
            if (m_choice.early)
                giveBack();
        }
        if (m_choice.early) {
            // The body, if any, is never read: the connection ends after the reply.
            const bool bodyLeft = !m_parser->is_done();
            m_lingerAfterReply = bodyLeft;
            send(std::move(*m_choice.early), !bodyLeft && m_parser->get().keep_alive());
            return;
        }
        if (m_parser->is_done()) {
            onRequest();
            return;
        }
        m_parser->body_limit(m_choice.plan.maxBodyBytes);
        auto& body = m_parser->get().body();
        body.mostBytes = static_cast<std::size_t>(bodyBytes);
        // The parser, and this, live as long as the session's reads.
        body.mayHold = [this](std::size_t bytes) {
            m_roomRefusal = m_bodyRoom.growTo(bytes);
            return !m_roomRefusal;
        };
        // A client that waits to be told to send its body (RFC 9110 10.1.1) is told now
        // that the head is taken; one told nothing would wait a second or so first.
        if (message.version() >= 11 && lowerCase(m_head.header("expect")) == "100-continue") {
            auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            timedOf(m_stream).expires_after(m_limits.writeTimeout);
            http::async_write(m_stream, *goOn, [self = this->shared_from_this(), goOn](beast::error_code ec, std::size_t) {
                if (ec) {
                    self->close();
                    return;
                }
                timedOf(self->m_stream).expires_after(self->m_limits.readTimeout);
                self->readBody();
            });
            return;
        }
        readBody();
    }

    // A body starts with its first pause of time, and must show its first byte sooner;
    // each piece earns the time its rate takes for it, and no more than `bodyPause` is
    // saved up.
    void readBody()
    {
        const auto now = std::chrono::steady_clock::now();
        m_bodyDeadline = now + m_bodyRoom.pace().firstPause;
        m_firstByteDeadline = now + m_limits.firstBodyBytePause();
        m_hasBodyBytes = false;
        readMoreBody();
    }

    void readMoreBody()
    {
        timedOf(m_stream).expires_at(m_hasBodyBytes ? m_bodyDeadline : std::min(m_bodyDeadline, m_firstByteDeadline));
        http::async_read_some(m_stream, m_buffer, *m_parser,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                if (ec || self->m_parser->is_done()) {
                    self->onBody(ec);
                    return;
                }
                self->m_hasBodyBytes = self->m_hasBodyBytes || bytes > 0;
                const auto earned = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
                    static_cast<double>(bytes) / static_cast<double>(self->m_bodyRoom.pace().bytesPerSecond)));
                self->m_bodyDeadline
                    = std::min(std::chrono::steady_clock::now() + self->m_limits.bodyPause, self->m_bodyDeadline + earned);
                self->growReadRoom(bytes);
                self->readMoreBody();
            });
    }

    // The connection reads a body with the room its head left at first, so a body that
    // trickles or never comes holds little more; a read that filled it doubles it, up to
    // `bodyReadBytes`, so a large backup is not read in thousands of small pieces.
    void growReadRoom(std::size_t lastRead)
    {
        const std::size_t capacity = m_buffer.capacity();
        if (lastRead >= capacity / 2 && capacity < bodyReadBytes)
            m_buffer.reserve(std::min(std::max<std::size_t>(2 * capacity, 1024), bodyReadBytes));
    }

    void onBody(beast::error_code ec)
    {
        if (ec == beast::error::timeout && m_bodyRoom.pace().isSteady)
            m_served->rooms->cutLate(*m_head.verifiedCaller);
        // A body that will not be answered gives its room back at once, not once its
        // connection has lingered and gone.
        if (ec) {
            m_bodyRoom = {};
            m_parser.reset();
        }
        if (ec == http::error::buffer_overflow && m_roomRefusal) {
            // Refused for lack of room as its bytes came: the caller is not to blame.
            giveBack();
            m_lingerAfterReply = true;
            send(std::move(*m_roomRefusal), false);
            return;
        }
        if (isGone(ec)) {
            close();
            return;
        }
        if (ec == http::error::body_limit) {
            m_lingerAfterReply = true;
            send(errorResponse(413, "the request is too large"), false);
            return;
        }
        if (ec) {
            send(errorResponse(400, "the request is not readable HTTP"), false);
            return;
        }
        onRequest();
    }

    // Gives back what the caller was charged when its request was admitted: the server,
    // not the caller, kept its write from running.
    void giveBack()
    {
        if (m_charged)
            m_router.giveBack(m_head, m_choice.plan, *m_charged, 0, 1);
        m_charged.reset();
    }

    void onRequest()
    {
        m_buffer.shrink_to_fit();
        m_head.body = std::move(m_parser->get().body().text);
        const bool keepAlive = m_parser->get().keep_alive();
        // A chunked body was charged its route's most.
        if (m_charged && *m_charged > m_head.body.size()) {
            m_router.giveBack(m_head, m_choice.plan, *m_charged, m_head.body.size(), 0);
            m_charged = m_head.body.size();
        }
        WorkPool* pool = nullptr;
        switch (m_choice.plan.work) {
        case Work::none:
            break;
        case Work::read:
            pool = m_served->workers.readers;
            break;
        case Work::write:
            pool = m_head.verifiedCaller ? m_served->workers.writers : anonymousPool();
            if (m_vetted.answer) {
                finish(std::move(*m_vetted.answer), keepAlive);
                return;
            }
            break;
        case Work::outside:
            pool = m_served->workers.outside;
            break;
        }
        if (!pool) {
            finish(answer(), keepAlive);
            return;
        }
        const bool queued = pool->post(partyOf(m_head), [self = this->shared_from_this(), keepAlive](bool inTime) {
            Response response = inTime ? self->answer() : busyResponse();
            asio::post(self->m_stream.get_executor(), [self, keepAlive, response = std::move(response)]() mutable {
                self->finish(std::move(response), keepAlive);
            });
        });
        if (!queued)
            finish(busyResponse(), keepAlive);
    }

    // The lane a write of a caller not signed in waits in, once its route has vetted it
    // (which may have answered it already).
    WorkPool* anonymousPool()
    {
        const RequestWorkers& workers = m_served->workers;
        m_vetted = m_router.vet(m_choice.route, m_head);
        WorkPool* lane = m_vetted.lane == Lane::vouched ? workers.vouchedWriters : workers.doubtfulWriters;
        return lane ? lane : workers.writers;
    }

    // Runs the request's work, on a worker when it has one; a write the server could not
    // take (503, 507) spends nothing, and finish() gives back what it was charged.
    Response answer()
    {
        Response response = answerOrRefusal();
        if (response.status != 503 && response.status != 507)
            m_router.spend(m_head, m_choice.plan);
        return response;
    }

    Response answerOrRefusal() const
    {
        try {
            return m_router.answer(m_choice.route, m_head);
        } catch (const SqlUnavailable&) {
            // The database says once that it is gone; each request need not.
            return busyResponse();
        } catch (const SqlNoRoom& e) {
            const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            m_served->noRoom->say(firstLineOf(e.what()), nowMs.count());
            return errorResponse(507, "the server's storage is full; try again later");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pemmo-server: %s %s failed: %s\n", m_head.method.c_str(), m_head.path.c_str(), e.what());
            return errorResponse(503, "the server could not answer");
        }
    }

    void finish(Response response, bool keepAlive)
    {
        // Whatever happens to the reply, the budget's account of the request is settled,
        // here on the connection's own thread: a write the server could not take costs
        // its caller nothing.
        if (response.status == 503 || response.status == 507)
            giveBack();
        m_charged.reset();
        m_vetted = {};
        m_head.body.clear();
        m_head.body.shrink_to_fit();
        m_bodyRoom = {};
        if (response.stream) {
            openStream(std::move(response));
            return;
        }
        // A large reply is counted until it is written: one who reads slowly, or not at
        // all, keeps few of them in memory.
        if (response.body.size() > m_limits.smallBodyBytes && m_head.method != "HEAD") {
            if (auto refused = m_served->rooms->forReply({ m_head.verifiedCaller, m_head.clientAddress }, response.body.size(), m_replyRoom))
                response = std::move(*refused);
        }
        send(std::move(response), keepAlive);
    }

    // The connection leaves this session for a stream connection, which writes the head.
    void openStream(Response response)
    {
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " OK\r\nServer: pemmo-server\r\nContent-Type: "
            + response.contentType + "\r\nCache-Control: no-store\r\n";
        addEveryReplysHeaders(response);
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "Transfer-Encoding: chunked\r\n\r\n";
        timedOf(m_stream).expires_never();
        if constexpr (isTls) {
            std::make_shared<StreamConnection<TlsStream>>(std::move(m_stream), std::move(response.stream), std::move(m_hold))
                ->start(std::move(head));
        } else {
            std::make_shared<StreamConnection<tcp::socket>>(
                m_stream.release_socket(), std::move(response.stream), std::move(m_hold))
                ->start(std::move(head));
        }
    }

    // No browser guesses another type than a reply names; and where the client came over
    // HTTPS (to this server, or to a trusted proxy that says so in X-Forwarded-Proto), it
    // is told to come only over HTTPS from then on.
    void addEveryReplysHeaders(Response& response) const
    {
        response.headers.emplace_back("X-Content-Type-Options", "nosniff");
        const bool overHttps = isTls
            || (m_served->proxies.isProxy(m_peer) && m_head.header("x-forwarded-proto") == "https");
        if (overHttps)
            response.headers.emplace_back("Strict-Transport-Security", "max-age=31536000");
    }

    void send(Response response, bool keepAlive)
    {
        auto reply = std::make_shared<http::response<http::string_body>>();
        reply->version(11);
        reply->result(static_cast<unsigned>(response.status));
        reply->set(http::field::server, "pemmo-server");
        reply->set(http::field::content_type, response.contentType);
        addEveryReplysHeaders(response);
        for (const auto& [name, value] : response.headers)
            reply->set(name, value);
        reply->body() = std::move(response.body);
        reply->keep_alive(keepAlive);
        reply->prepare_payload();
        // The head a GET would have, its length included, and no body (RFC 9110 9.3.2).
        if (m_head.method == "HEAD")
            reply->body().clear();
        timedOf(m_stream).expires_after(m_limits.writeTimeout);
        http::async_write(m_stream, *reply,
            [self = this->shared_from_this(), reply, keepAlive](beast::error_code ec, std::size_t) {
                self->m_replyRoom = {};
                if (!ec && self->m_lingerAfterReply)
                    self->linger();
                else if (ec || !keepAlive)
                    self->close();
                else
                    self->readNext();
            });
    }

    // A peer still sending a refused body would see its connection reset, and with it
    // lose the reply; so the rest is read and dropped for a short while before closing.
    void linger()
    {
        beast::error_code ignored;
        socketOf(m_stream).shutdown(tcp::socket::shutdown_send, ignored);
        timedOf(m_stream).expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain()
    {
        if (!m_scratch)
            m_scratch = std::make_unique<std::array<char, 16 * 1024>>();
        m_stream.async_read_some(asio::buffer(*m_scratch), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                timedOf(self->m_stream).close();
            else
                self->drain();
        });
    }

    void close()
    {
        beast::error_code ignored;
        socketOf(m_stream).shutdown(tcp::socket::shutdown_send, ignored);
        timedOf(m_stream).close();
    }

    Stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<GrowingBody>> m_parser;
    std::shared_ptr<const Served> m_served;
    const Router& m_router;
    const ConnectionLimits& m_limits;
    ConnectionHold m_hold;
    // The room its body in flight holds, and its large reply being written.
    RoomHold m_bodyRoom;
    RoomHold m_replyRoom;
    // Why the body being read lost its room as its bytes came.
    std::optional<Response> m_roomRefusal;
    // What the request's caller was charged when admitted, until it is settled.
    std::optional<std::uint64_t> m_charged;
    // What its route settled of a write of a caller not signed in, held until answered.
    Vetting m_vetted;
    // When the body being read is cut for coming too slowly, or for not starting.
    std::chrono::steady_clock::time_point m_bodyDeadline;
    std::chrono::steady_clock::time_point m_firstByteDeadline;
    bool m_hasBodyBytes = false;
    const asio::ip::address m_peer;
    const bool m_fromLoopback;
    Request m_head;
    // How far the head being read has been looked at, and the lines it has so far.
    std::size_t m_headScanned = 0;
    std::size_t m_headLines = 0;
    Router::Choice m_choice;
    bool m_lingerAfterReply = false;
    // Only a lingering connection needs it; every connection holding it would cost 16 KiB
    // each while thousands of push streams open at once.
    std::unique_ptr<std::array<char, 16 * 1024>> m_scratch;
};

}

class HttpServer::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, const tcp::endpoint& endpoint, std::shared_ptr<const Served> served,
        const TlsCertificates* tls)
        : m_io(io)
        , m_acceptor(asio::make_strand(io))
        , m_pause(m_acceptor.get_executor())
        , m_served(std::move(served))
        , m_tls(tls)
    {
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    void accept()
    {
        m_acceptor.async_accept(asio::make_strand(m_io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted)
                return;
            if (ec) {
                // Out of descriptors: try again shortly rather than spin.
                self->m_pause.expires_after(std::chrono::milliseconds(50));
                self->m_pause.async_wait([self](beast::error_code) { self->accept(); });
                return;
            }
            self->admit(std::move(socket));
            self->accept();
        });
    }

    tcp::endpoint localEndpoint() const { return m_acceptor.local_endpoint(); }

private:
    // Closed at once, without a word, past the ceiling of all connections or when the peer
    // holds its share; a trusted proxy's connections are charged to the clients it names,
    // request by request.
    void admit(tcp::socket socket)
    {
        beast::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        if (ec)
            return;
        ConnectionHold hold;
        const ConnectionLimits& limits = m_served->limits;
        if (!m_served->proxies.isProxy(peer.address())) {
            hold.chargedTo = clientKey(peer.address());
            const bool isNewcomer = m_served->connections->heldBy(hold.chargedTo) < limits.newcomerHolds;
            hold.place = m_served->connections->inAll(1, isNewcomer ? 0 : limits.keptForNewcomers());
            hold.charge = hold.place ? m_served->connectionFor(hold.chargedTo) : nullptr;
            if (!hold.charge)
                return;
        } else {
            hold.place = m_served->connections->inAll(1);
            if (!hold.place)
                return;
        }
        if (!m_tls) {
            std::make_shared<Session<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), m_served, std::move(hold),
                peer.address())
                ->start();
            return;
        }
        // The certificates of the moment, held as long as the connection lives, so a
        // reload changes only the connections after it.
        auto certificates = m_tls->current();
        TlsStream stream(std::move(socket), *certificates);
        hold.certificates = std::move(certificates);
        std::make_shared<Session<TlsStream>>(std::move(stream), m_served, std::move(hold), peer.address())->start();
    }

    asio::io_context& m_io;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_pause;
    std::shared_ptr<const Served> m_served;
    const TlsCertificates* m_tls = nullptr;
};

HttpServer::HttpServer(asio::io_context& io, const tcp::endpoint& endpoint, const Router& router,
    RequestWorkers workers, const TrustedProxies& proxies, ConnectionLimits limits, const TlsCertificates* tls)
    : m_listener(std::make_shared<Listener>(io, endpoint,
          std::make_shared<const Served>(Served { router, limits, workers, proxies,
              std::make_shared<Tally>(limits.maxOpen), std::make_shared<BodyRooms>(limits) }),
          tls))
{
}
HttpServer::~HttpServer() = default;

tcp::endpoint HttpServer::localEndpoint() const
{
    return m_listener->localEndpoint();
}

void HttpServer::start()
{
    m_listener->accept();
}

}
