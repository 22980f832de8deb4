#pragma once

#include "server/http_message.h"

#include <optional>
#include <string>
#include <vector>

namespace pemmo::server {

// Where the server is reached.
struct PublicOrigin {
    // "https://pets.example" as the operator gave it; "" when not given.
    std::string url;
    // The host names a request's Host may name: the public host, the listen address and,
    // on loopback, the loopback names. Anything else is refused, which stops DNS rebinding.
    std::vector<std::string> hosts;

    // The origin pages and redirects are built from: the public URL, else the listen address.
    std::string origin;

    [[nodiscard]] bool isAllowedHost(const std::string& hostHeader) const;
    // Whether a form's Origin (absent in old browsers) is this server's own.
    [[nodiscard]] bool isOwnOrigin(const std::string& originHeader) const;
};

// "https://host[:port][/]" into the origin and its host; nothing when it is not one.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> parsePublicUrl(const std::string& url);

// A route first in the router: every request whose Host is not this server's is refused.
[[nodiscard]] Route hostCheck(const PublicOrigin& origin);

}
