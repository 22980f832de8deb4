// Bytes off the network through the HTTP parser pemmo-server reads requests with, then
// the pieces the routes decode: query forms and document paths.
#include "server/documents.h"
#include "server/http_message.h"

#include <boost/beast/http.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace http = boost::beast::http;
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(64 * 1024);
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_header_done())
        return 0;
    const auto& message = parser.get();
    const std::string_view target = message.target();
    const auto question = target.find('?');
    (void)pemmo::server::parseForm(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    (void)pemmo::server::parseDocumentPath(target.substr(0, question));
    (void)pemmo::server::parseForm(message.body());
    return 0;
}
