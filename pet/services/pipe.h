#pragma once

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace pemmo {

// Where the maker's backend is and the bearer token it wants. The token is a
// secret: it is only ever put in the authorization header.
struct BackendConnection {
    QUrl baseUrl;
    std::string token;

    // The configured backend (none until one is set) and PEMMO_BACKEND_TOKEN.
    static BackendConnection configured();
};

// Posts small reports to the maker's backend. Every failure answers nothing; with
// no backend or no token set nothing is sent at all.
class Pipe {
public:
    using Json = nlohmann::ordered_json;
    using Body = std::variant<Json, QByteArray>;

    // Posts a report to "/marks"; answers the backend's "seq" for it when there is one.
    static void mark(const Json& report, std::function<void(std::optional<std::int64_t> seq)> done = {});
    // Posts to the backend's "/v1" + path; answers the decoded JSON reply, nothing
    // for an empty reply, a 204 or any failure.
    static void send(const std::string& path, const Body& body, std::function<void(std::optional<Json> reply)> done);

    static void setConnection(BackendConnection connection);
    // Where a signed-in user's identity token comes from: reports then carry it, and the
    // configured token only when it answers "" (no one signed in, or no token to be had).
    using TokenSource = std::function<void(std::function<void(const std::string& token)> done)>;
    static void setTokenSource(TokenSource source);
    // Back to the configured connection and no token source; for tests.
    static void reset();

private:
    static void sendWith(const std::string& token, const std::string& path, const Body& body,
        std::function<void(std::optional<Json> reply)> done);

public:
    // 20 s to send the request and get the reply's head, 20 s more for the body.
    static constexpr int headLimitMs = 20000;
    static constexpr int bodyLimitMs = 20000;
};

}
