#include "server/http_server.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace pemmo::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

Request requestOf(const http::request<http::string_body>& message, bool fromLoopback)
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
    request.body = message.body();
    request.fromLoopback = fromLoopback;
    return request;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const Router& router, const ConnectionLimits& limits)
        : m_stream(std::move(socket))
        , m_router(router)
        , m_limits(limits)
    {
        beast::error_code ec;
        // Replies go out whole in one write; waiting to batch them only adds latency.
        m_stream.socket().set_option(tcp::no_delay(true), ec);
        const auto peer = m_stream.socket().remote_endpoint(ec);
        m_fromLoopback = !ec && peer.address().is_loopback();
    }

    void start() { readNext(); }

private:
    void readNext()
    {
        m_parser.emplace();
        m_parser->body_limit(m_limits.maxBodyBytes);
        m_parser->header_limit(static_cast<std::uint32_t>(m_limits.maxHeaderBytes));
        m_stream.expires_after(m_limits.readTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec)
    {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted
            || ec == asio::error::connection_reset || ec == asio::error::eof) {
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
        const auto& message = m_parser->get();
        Response response;
        try {
            response = m_router.answer(requestOf(message, m_fromLoopback));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pemmo-server: %s %s failed: %s\n", std::string(message.method_string()).c_str(),
                std::string(message.target().substr(0, message.target().find('?'))).c_str(), e.what());
            response = errorResponse(503, "the server could not answer");
        }
        send(std::move(response), message.keep_alive());
    }

    void send(Response response, bool keepAlive)
    {
        auto reply = std::make_shared<http::response<http::string_body>>();
        reply->version(11);
        reply->result(static_cast<unsigned>(response.status));
        reply->set(http::field::server, "pemmo-server");
        reply->set(http::field::content_type, response.contentType);
        for (const auto& [name, value] : response.headers)
            reply->set(name, value);
        reply->body() = std::move(response.body);
        reply->keep_alive(keepAlive);
        reply->prepare_payload();
        m_stream.expires_after(m_limits.writeTimeout);
        http::async_write(m_stream, *reply,
            [self = shared_from_this(), reply, keepAlive](beast::error_code ec, std::size_t) {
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
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain()
    {
        m_stream.async_read_some(asio::buffer(m_scratch), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                self->m_stream.close();
            else
                self->drain();
        });
    }

    void close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    const Router& m_router;
    ConnectionLimits m_limits;
    bool m_fromLoopback = false;
    bool m_lingerAfterReply = false;
    std::array<char, 16 * 1024> m_scratch {};
};

}

class HttpServer::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, const tcp::endpoint& endpoint, const Router& router, ConnectionLimits limits)
        : m_io(io)
        , m_acceptor(asio::make_strand(io))
        , m_router(router)
        , m_limits(limits)
    {
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    void accept()
    {
        m_acceptor.async_accept(asio::make_strand(m_io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (!ec)
                std::make_shared<Session>(std::move(socket), self->m_router, self->m_limits)->start();
            if (ec != asio::error::operation_aborted)
                self->accept();
        });
    }

    tcp::endpoint localEndpoint() const { return m_acceptor.local_endpoint(); }

private:
    asio::io_context& m_io;
    tcp::acceptor m_acceptor;
    const Router& m_router;
    ConnectionLimits m_limits;
};

HttpServer::HttpServer(asio::io_context& io, const tcp::endpoint& endpoint, const Router& router,
    ConnectionLimits limits)
    : m_listener(std::make_shared<Listener>(io, endpoint, router, limits))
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
