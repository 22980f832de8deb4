/*
 * Gives backend handlers a common frame: helpers that check a request and throw a BackendRefusal,
 * and a route wrapper that turns it into an error reply. A route is a pair of functions, one that
 * plans from the request's head and one that answers the request. The wrapper catches only
 * BackendRefusal, so any other exception passes on to whoever called the answer.
 */
#include "server/backend_calls.h"

#include "server/documents.h"
#include "server/json_body.h"
#include "server/server_context.h"

#include <cmath>

namespace pemmo::server {

Json jsonMapBody(const Request& request)
{
    auto body = readJsonBody(request.body);
    // Text that is not JSON and valid JSON of another type, such as [1], get the same refusal.
    if (!body || !body->is_object())
        throw BackendRefusal { 400, "the body must be a JSON map" };
    return std::move(*body);
}

std::string idMember(const Json& body, const char* name)
{
    const auto found = body.find(name);
    // The type is tested before the text is taken, because get() on another type throws an
    // exception that the route wrapper does not catch.
    if (found == body.end() || !found->is_string() || !isValidId(found->get<std::string>()))
        throw BackendRefusal { 400, std::string(name) + " must be an id" };
    return found->get<std::string>();
}

std::int64_t integerMember(const Json& body, const char* name, std::int64_t low, std::int64_t high)
{
    const auto found = body.find(name);
    std::int64_t value = 0;
    // A whole number may also be written as a float: 5.0 gives 5, while 5.5 and 1e15 are refused.
    // Below 1e15 a double still holds every whole number exactly, and the cast to 64 bits cannot
    // overflow.
    if (found != body.end() && found->is_number_integer())
        value = found->get<std::int64_t>();
    else if (found != body.end() && found->is_number_float() && std::isfinite(found->get<double>())
        && std::trunc(found->get<double>()) == found->get<double>() && std::abs(found->get<double>()) < 1e15)
        value = static_cast<std::int64_t>(found->get<double>());
    else
        throw BackendRefusal { 400, std::string(name) + " must be a whole number" };
    if (value < low || value > high)
        throw BackendRefusal { 400, std::string(name) + " is out of range" };
    return value;
}

std::string requireCaller(const ServerContext& context, const Request& request)
{
    const auto caller = callerOf(context, request);
    if (!caller)
        throw BackendRefusal { 401, "a valid identity token is needed" };
    return *caller;
}

Route backendRoute(std::string method, std::string path, RoutePlan plan, std::function<Response(const Request&)> answer)
{
    // Both functions outlive this call and may be copied, so they share one method and path.
    auto served = std::make_shared<std::pair<std::string, std::string>>(std::move(method), std::move(path));
    return {
        [served, plan](const Request& head) -> std::optional<RoutePlan> {
            if (head.path != served->second)
                return std::nullopt;
            // A wrong method is refused by the answer, before any caller check or body.
            if (head.method != served->first)
                return RoutePlan { Work::none, 0, false };
            return plan;
        },
        [served, answer = std::move(answer)](const Request& request) {
            // Tested again because the plan for a wrong method lets the request through to this
            // point: a GET on a POST route gets its 405 here.
            if (request.method != served->first)
                return errorResponse(405, served->second + " takes " + served->first);
            try {
                return answer(request);
            } catch (const BackendRefusal& refusal) {
                return errorResponse(refusal.status, refusal.message);
            }
        },
    };
}

}
