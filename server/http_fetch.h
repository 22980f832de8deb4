#pragma once

#include "toolkit/result.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pemmo::server {

// One request the server sends to another service (an OpenID Connect provider).
struct FetchAsk {
    std::string method = "GET";
    // "https://host[:port]/path?query", or http for a service on this computer's loopback.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds timeLimit { 10'000 };
};

struct FetchReply {
    int status = 0;
    std::string body;
};

// Sends a request and waits for its whole reply (at most 1 MiB), its time limit
// covering connection, TLS handshake, writing and reading. https checks the peer's
// certificate against the system's authorities and the host name.
using Fetch = std::function<Result<FetchReply>(const FetchAsk& ask)>;

[[nodiscard]] Result<FetchReply> fetchOverNetwork(const FetchAsk& ask);

}
