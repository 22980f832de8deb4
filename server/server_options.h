#pragma once

#include "server/http_server.h"
#include "server/usage_limits.h"
#include "toolkit/result.h"

#include <boost/asio/ip/address.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace pemmo::server {

// How pemmo-server was asked to run.
struct ServerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 8787;
    std::filesystem::path dataDir;
    // A PostgreSQL connection text (from PEMMO_SERVER_DATABASE); empty: SQLite in dataDir.
    std::string database;
    int threads = 4;
    int workers = 8;
    // "https://pets.example": where people reach the server; "" for the listen address.
    std::string publicUrl;
    // Reverse proxies whose X-Forwarded-For names the client (see trusted_proxies.h).
    std::vector<boost::asio::ip::address> trustedProxies;
    // The development sign-in (be whoever you say), answered only on loopback.
    bool devSignIn = false;
    // The OpenID Connect provider people sign in through: its issuer URL and this
    // server's client id there; the client secret comes from this file or the environment.
    std::string openIdIssuer;
    std::string openIdClientId;
    std::filesystem::path openIdSecretFile;
    // The certificate chain and private key (PEM) it serves HTTPS with; both or neither.
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    // How long after its retirement a refresh token still gets the successor it had,
    // even when that successor was used since.
    int refreshGraceMs = 30'000;
    // What one user may keep and ask for, and how long a request may take (`--limit`).
    UsageLimits usage;
    ConnectionLimits connection;
};

// "--listen HOST:PORT --data DIR [--threads N] ..." and the environment's database.
[[nodiscard]] Result<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments,
    const std::string& databaseFromEnvironment);

}
