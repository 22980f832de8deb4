#pragma once

#include "server/http_message.h"
#include "server/json_body.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace pemmo::server {

struct ServerContext;

// A backend request refused with a status and a message.
struct BackendRefusal {
    int status;
    std::string message;
};

// The body as a JSON map; refuses anything else with 400.
[[nodiscard]] Json jsonMapBody(const Request& request);
// A text member that is a valid id; refuses a missing or malformed one with 400.
[[nodiscard]] std::string idMember(const Json& body, const char* name);
// A whole number member within [low, high]; refuses anything else with 400.
[[nodiscard]] std::int64_t integerMember(const Json& body, const char* name, std::int64_t low, std::int64_t high);
// The signed-in caller of the request; refuses a request without a valid identity token with 401.
[[nodiscard]] std::string requireCaller(const ServerContext& context, const Request& request);

// A route for one method and path, served as `plan` says, whose answer may throw a BackendRefusal, which becomes
// the error reply. The caller's uid always comes from the verified token, never the body.
[[nodiscard]] Route backendRoute(std::string method, std::string path, RoutePlan plan,
    std::function<Response(const Request& request)> answer);

}
