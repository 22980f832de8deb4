#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo::server {

// One request as the routes see it: the path still percent-encoded (a route splits it
// into segments before decoding, so an encoded "/" cannot pose as a separator), the
// query and header names decoded.
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    bool fromLoopback = false;

    [[nodiscard]] std::string queryValue(const std::string& name) const;
    [[nodiscard]] std::vector<std::string> queryValues(const std::string& name) const;
    [[nodiscard]] std::string header(const std::string& lowerName) const;
    // The token after "Bearer " in "Authorization"; "" when there is none.
    [[nodiscard]] std::string bearerToken() const;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static Response json(int status, const nlohmann::ordered_json& body);
    static Response html(int status, std::string body);
    static Response redirect(const std::string& location);
};

// The store's error shape: {"error": {"code", "message", "status"}}.
[[nodiscard]] Response errorResponse(int status, std::string_view message);

// "%2F" and "+" decoded as in a form; nothing for a broken escape.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);
[[nodiscard]] std::string percentEncode(std::string_view text);
// "a=1&b=2" into its decoded pairs; pieces with broken escapes are dropped.
[[nodiscard]] std::multimap<std::string, std::string> parseForm(std::string_view text);

// A server's routes: each answers the requests it knows and passes on the rest.
class Router {
public:
    using Route = std::function<std::optional<Response>(const Request&)>;

    void add(Route route) { m_routes.push_back(std::move(route)); }
    [[nodiscard]] Response answer(const Request& request) const;

private:
    std::vector<Route> m_routes;
};

}
