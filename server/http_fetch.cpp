/*
 * Sends one HTTP or HTTPS request and blocks the calling thread until the reply is whole or a step
 * fails. fetchOverNetwork splits the address with targetOf, resolves the host, connects and, for
 * https, does the TLS handshake. It then hands the stream to exchange, a template so that plain
 * and TLS connections share the same code. Connecting, handshake and exchange run in turn on one
 * io_context, which has to be restarted between runs.
 */
#include "server/http_fetch.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <regex>

namespace pemmo::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

constexpr std::size_t maxReplyBytes = 1024 * 1024;

struct Target {
    bool isTls = false;
    std::string host;
    std::string port;
    std::string path;
};

std::optional<Target> targetOf(const std::string& url)
{
    static const std::regex pattern(R"((https?)://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(?::([0-9]{1,5}))?(/[^#\s]*)?)");
    std::smatch match;
    if (!std::regex_match(url, match, pattern))
        return std::nullopt;
    Target target;
    target.isTls = match[1] == "https";
    target.host = match[2];
    if (target.host.front() == '[')
        target.host = target.host.substr(1, target.host.size() - 2);
    target.port = match[3].matched ? match[3].str() : (target.isTls ? "443" : "80");
    target.path = match[4].matched ? match[4].str() : "/";
    return target;
}

Result<FetchReply> failed(const std::string& url, const std::string& why)
{
    return Result<FetchReply>::failed("fetch", url + ": " + why);
}

// Every step runs on a private io_context under one deadline, so a silent peer
// cannot hold the worker longer than the ask's limit.
template<typename Stream>
Result<FetchReply> exchange(asio::io_context& io, Stream& stream, const FetchAsk& ask, const Target& target)
{
    http::request<http::string_body> request { http::string_to_verb(ask.method), target.path, 11 };
    request.set(http::field::host, target.host + ((target.port == "443" && target.isTls) || (target.port == "80" && !target.isTls) ? "" : ":" + target.port));
    request.set(http::field::user_agent, "pemmo-server");
    // set replaces a field of the same name, so the ask's headers win over the host and user agent
    // above.
    for (const auto& [name, value] : ask.headers)
        request.set(name, value);
    // A POST without a body still goes through here, so that it states a length of 0.
    if (!ask.body.empty() || ask.method == "POST") {
        request.body() = ask.body;
        request.prepare_payload();
    }
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(maxReplyBytes);
    beast::error_code failure;
    // The read starts inside the write's handler, so the single run below covers both. The
    // handlers refer to locals of this function, which stay alive until that run returns.
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
        if (ec) {
            failure = ec;
            return;
        }
        http::async_read(stream, buffer, parser, [&](beast::error_code readError, std::size_t) { failure = readError; });
    });
    io.run();
    // Only a broken exchange is a failure: a reply with status 404 or 500 is returned like any
    // other.
    if (failure)
        return failed(ask.url, failure.message());
    return FetchReply { static_cast<int>(parser.get().result_int()), parser.get().body() };
}

}

Result<FetchReply> fetchOverNetwork(const FetchAsk& ask)
{
    const auto target = targetOf(ask.url);
    if (!target)
        return failed(ask.url, "not an http(s) address");
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    beast::error_code ec;
    const auto addresses = resolver.resolve(target->host, target->port, ec);
    if (ec)
        return failed(ask.url, ec.message());
    beast::tcp_stream tcp(io);
    // Set once and not renewed, so the later steps share what is left: of 10 seconds, a connect
    // that takes 4 leaves 6.
    tcp.expires_after(ask.timeLimit);
    tcp.async_connect(addresses, [&ec](beast::error_code connectError, const auto&) { ec = connectError; });
    io.run();
    // A context that has run out of work stays stopped, and without this the next run would return
    // at once.
    io.restart();
    if (ec)
        return failed(ask.url, ec.message());
    if (!target->isTls)
        return exchange(io, tcp, ask, *target);

    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_default_verify_paths();
    tls.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(std::move(tcp), tls);
    // verify_peer alone would accept a valid certificate of any host; this ties it to the one
    // asked for. It must be set before the handshake.
    stream.set_verify_callback(asio::ssl::host_name_verification(target->host));
    // Servers with several names pick their certificate by the name asked for.
    if (!SSL_set_tlsext_host_name(stream.native_handle(), target->host.c_str()))
        return failed(ask.url, "cannot name the host for TLS");
    stream.async_handshake(asio::ssl::stream_base::client, [&ec](beast::error_code handshakeError) { ec = handshakeError; });
    io.run();
    io.restart();
    if (ec)
        return failed(ask.url, ec.message());
    return exchange(io, stream, ask, *target);
}

}
