#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo::server {

[[nodiscard]] std::string base64Url(std::string_view bytes);
[[nodiscard]] std::optional<std::string> fromBase64Url(std::string_view text);
[[nodiscard]] std::string sha256(std::string_view bytes);
// Lower-case hexadecimal of the SHA-256 digest: how codes and refresh tokens are stored.
[[nodiscard]] std::string sha256Hex(std::string_view bytes);
[[nodiscard]] std::string hmacSha256(std::string_view key, std::string_view bytes);
// `bytes` from the operating system's secure random source, base64url without padding.
[[nodiscard]] std::string randomToken(int bytes);

// Signs and checks the server's identity tokens: compact JWS texts signed with Ed25519
// ("alg" "EdDSA"). The private key lives in a file of mode 0600, made on first start.
class TokenSigner {
public:
    // Loads the key at `keyFile`, or makes and stores a new one; throws when it cannot.
    explicit TokenSigner(const std::filesystem::path& keyFile);
    ~TokenSigner();
    TokenSigner(const TokenSigner&) = delete;
    TokenSigner& operator=(const TokenSigner&) = delete;

    [[nodiscard]] std::string sign(const nlohmann::ordered_json& claims) const;
    // 32 secret bytes for one purpose ("sign-in cookie"), drawn from the signing key, so
    // every server that shares the key file shares them and nobody else has them.
    [[nodiscard]] std::string derivedKey(std::string_view purpose) const;
    // The issuer every token of this server names.
    static constexpr std::string_view issuer = "pemmo-server";

    // The claims of a token whose signature holds, whose "iss" is `issuer`, whose "aud"
    // is `audience` and whose "exp" (seconds since 1970) lies after `nowS`; nothing otherwise.
    [[nodiscard]] std::optional<nlohmann::json> verify(std::string_view token, std::string_view audience,
        std::int64_t nowS) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

}
