/*
 * Reads values out of requests, builds replies in their common shapes and sends a request to the
 * first route that takes it. Router works in two steps, so that a refusal can come before a body
 * is read. First choose looks at the head and gives a route's index with its plan, or an early
 * answer. Then vet and answer take that index. The caller found by choose is written into the
 * request itself, so that same request has to go on to the route.
 */
#include "server/http_message.h"

#include <cctype>
#include <functional>

namespace pemmo::server {

namespace {

std::string statusWord(int status)
{
    switch (status) {
    case 400: return "INVALID_ARGUMENT";
    case 401: return "UNAUTHENTICATED";
    case 403: return "PERMISSION_DENIED";
    case 404: return "NOT_FOUND";
    case 405: return "METHOD_NOT_ALLOWED";
    case 409: return "ALREADY_EXISTS";
    case 413: return "RESOURCE_EXHAUSTED";
    case 429: return "RESOURCE_EXHAUSTED";
    case 503: return "UNAVAILABLE";
    // An unlisted 502 becomes INTERNAL and an unlisted 412 FAILED_PRECONDITION.
    default: return status >= 500 ? "INTERNAL" : "FAILED_PRECONDITION";
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has this value, so percentDecode can tell a bad one by its sign.
    return -1;
}

}

std::string Request::queryValue(const std::string& name) const
{
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

std::vector<std::string> Request::queryValues(const std::string& name) const
{
    std::vector<std::string> values;
    // Values of the same name come out in the order they were added to the map.
    const auto [first, last] = query.equal_range(name);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

std::string Request::header(const std::string& lowerName) const
{
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

std::string Request::bearerToken() const
{
    const std::string value = header("authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The prefix must stand at the very start and in this case; "bearer x" gives "".
    return value.rfind(prefix, 0) == 0 ? value.substr(prefix.size()) : std::string();
}

Response Response::json(int status, const nlohmann::ordered_json& body)
{
    return { status, "application/json", body.dump(), {} };
}

Response Response::html(int status, std::string body)
{
    // No other site may show a page in a frame, to make its buttons be pressed unseen;
    // browsers that know no frame-ancestors heed X-Frame-Options.
    return { status, "text/html; charset=utf-8", std::move(body),
        { { "Content-Security-Policy", "frame-ancestors 'none'" }, { "X-Frame-Options", "DENY" } } };
}

Response Response::redirect(const std::string& location)
{
    return { 302, "text/plain", "", { { "Location", location }, { "Cache-Control", "no-store" } } };
}

Response errorResponse(int status, std::string_view message)
{
    return Response::json(status,
        { { "error", { { "code", status }, { "message", std::string(message) }, { "status", statusWord(status) } } } });
}

Response refusal(int status, std::string_view message, const std::string& retryAfter)
{
    Response response = errorResponse(status, message);
    response.headers.emplace_back("Retry-After", retryAfter);
    return response;
}

Response busyResponse()
{
    return refusal(503, "the server is busy; try again shortly", "1");
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text, so "%4" at its end is a broken escape.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, which is "/". The result can be any byte, so a caller
            // that needs UTF-8 must check for it.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string cookieValue(const Request& request, std::string_view name)
{
    // "a=1; b=2" (RFC 6265 5.4)
    const std::string header = request.header("cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        // Stepping past a separator that was not found would wrap npos + 1 to 0 and start over
        // without end.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        // Only the first "=" divides the pair, so a value may hold more of them. The first cookie
        // of the name wins.
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
    }
    return {};
}

std::string percentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // "/" is 0x2f, so its halves 2 and 15 give "%2F". A space becomes "%20", not "+".
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::multimap<std::string, std::string> parseForm(std::string_view text)
{
    std::multimap<std::string, std::string> out;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty())
            continue;
        // The text is split before it is decoded, so "%26" and "%3D" stay inside a name or value.
        // A piece without "=" is a name with an empty value.
        const auto eq = piece.find('=');
        const auto name = percentDecode(piece.substr(0, eq), true);
        const auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1), true);
        if (name && value)
            out.emplace(*name, *value);
    }
    return out;
}

std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& name)
{
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

// The first route with a plan for the head wins, so the order in which routes are added matters.
Router::Choice Router::choose(Request& head) const
{
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const auto plan = m_routes[i].plan(head);
        if (!plan)
            continue;
        Choice choice { i, *plan, std::nullopt };
        // needsCaller is not looked at for such a route, so its answer cannot count on a verified
        // caller.
        if (plan->answersFromHead) {
            choice.early = m_routes[i].answer(head);
            return choice;
        }
        if (plan->needsCaller) {
            // With no caller check set, no caller is found, and a route that needs one answers
            // 401.
            head.verifiedCaller = m_callerCheck ? m_callerCheck(head) : std::nullopt;
            if (!head.verifiedCaller)
                choice.early = errorResponse(401, "a valid identity token is needed");
        }
        return choice;
    }
    // The index 0 only fills the field here. Callers must look at early before they use the route.
    return { 0, {}, errorResponse(404, "no such route") };
}

Response Router::answer(std::size_t route, const Request& request) const
{
    // The index must come from choose; at() throws for one out of range.
    return m_routes.at(route).answer(request);
}

Vetting Router::vet(std::size_t route, const Request& request) const
{
    const auto& vet = m_routes.at(route).vet;
    // A route without its own vetting gets the default: the doubtful lane, no answer and no
    // ticket.
    return vet ? vet(request) : Vetting {};
}

// Takes its own copy of the request, since choose writes the verified caller into it. Admission
// and vetting have no part in this path.
Response Router::answer(Request request) const
{
    const Choice choice = choose(request);
    if (choice.early)
        return *choice.early;
    // Checked after the early answer, so a missing caller gets 401 even with a body that is too
    // large. A plan that leaves maxBodyBytes at 0 takes only an empty body.
    if (request.body.size() > choice.plan.maxBodyBytes)
        return errorResponse(413, "the request is too large");
    return answer(choice.route, request);
}

}
