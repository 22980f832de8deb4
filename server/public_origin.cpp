#include "server/public_origin.h"

#include <algorithm>
#include <regex>

namespace pemmo::server {

namespace {

// The host of a Host header, without its port; brackets kept off an IPv6 address.
std::string hostOf(const std::string& header)
{
    if (!header.empty() && header.front() == '[') {
        const auto close = header.find(']');
        return close == std::string::npos ? header : header.substr(1, close - 1);
    }
    std::string host = header.substr(0, header.find(':'));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

std::string trim(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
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
    const std::string host = hostOf(hostHeader);
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

std::string PublicOrigin::clientAddress(const std::string& peer, const std::string& forwardedFor) const
{
    if (forwardedFor.empty() || std::find(trustedProxies.begin(), trustedProxies.end(), peer) == trustedProxies.end())
        return peer;
    // The proxy appends the address it saw last: the entries before it are the client's word.
    const auto comma = forwardedFor.rfind(',');
    const std::string named = trim(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    return named.empty() ? peer : named;
}

bool PublicOrigin::isOwnOrigin(const std::string& originHeader) const
{
    return originHeader.empty() || originHeader == origin;
}

Route hostCheck(const PublicOrigin& origin)
{
    return {
        [&origin](const Request& head) -> std::optional<RoutePlan> {
            if (origin.isAllowedHost(head.header("host")))
                return std::nullopt;
            return RoutePlan { Work::none, 0, false };
        },
        [](const Request&) { return errorResponse(421, "this server does not answer for that host name"); },
    };
}

}
