#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pemmo::server {

// Seals small texts that the server hands to a browser and takes back later (a sign-in
// under way, in a cookie): AES-256-GCM under a key only the server holds, so the browser
// can neither read nor change what it carries.
class SealedBox {
public:
    // `key`: 32 secret bytes.
    explicit SealedBox(std::string key);

    // base64url of a random nonce, the ciphertext and its tag.
    [[nodiscard]] std::string seal(std::string_view text) const;
    // The text sealed here; nothing for anything else.
    [[nodiscard]] std::optional<std::string> open(std::string_view sealed) const;

private:
    std::string m_key;
};

}
