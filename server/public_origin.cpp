/*
 * Decides whether a request is meant for this server. The operator's URL is parsed into an origin
 * and a host, a Host header is reduced to its bare name and looked up among the allowed ones, and
 * the route built here answers 421 when the name is not among them.
 */
#include "server/public_origin.h"

#include <algorithm>
#include <regex>

namespace pemmo::server {

namespace {

// The host of a Host header, without its port; brackets kept off an IPv6 address.
std::string hostOf(const std::string& header)
{
    // "[::1]:8080" gives "::1"; brackets are handled first, as the address has colons of its own.
    if (!header.empty() && header.front() == '[') {
        const auto close = header.find(']');
        return close == std::string::npos ? header : header.substr(1, close - 1);
    }
    std::string host = header.substr(0, header.find(':'));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

}

std::optional<std::pair<std::string, std::string>> parsePublicUrl(const std::string& url)
{
    static const std::regex pattern(R"((https?)://(\[[0-9a-fA-F:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?/?)");
    std::smatch parts;
    if (!std::regex_match(url, parts, pattern))
        return std::nullopt;
    std::string origin = parts[1].str() + "://" + parts[2].str() + parts[3].str();
    return std::pair(origin, hostOf(parts[2].str() + parts[3].str()));
}

bool PublicOrigin::isAllowedHost(const std::string& hostHeader) const
{
    // Entries of hosts match only without port or brackets and with names in lower case:
    // "Pets.example:8443" is looked up as "pets.example".
    const std::string host = hostOf(hostHeader);
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

bool PublicOrigin::isOwnOrigin(const std::string& originHeader) const
{
    return originHeader.empty() || originHeader == origin;
}

Route hostCheck(const PublicOrigin& origin)
{
    // The route keeps a reference, so the origin must outlive it.
    return {
        [&origin](const Request& head) -> std::optional<RoutePlan> {
            if (origin.isAllowedHost(head.header("host")))
                return std::nullopt;
            return RoutePlan { Work::none, 0, false, DiskUse::grows, true };
        },
        [](const Request&) { return errorResponse(421, "this server does not answer for that host name"); },
    };
}

}
