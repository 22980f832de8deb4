#pragma once

#include "server/http_message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pemmo::server {

class RecentTokens;
class TokenSigner;
namespace refresh {
class RefreshTokens;
enum class Outcome;
}

// The audience of the sign-in token that only the account exchange takes.
inline constexpr const char* signInAudience = "pemmo-sign-in";

// The refresh token a refresh request presents; nothing when its form is not a refresh's.
[[nodiscard]] std::optional<std::string> refreshTokenOf(const Request& request);
// The sign-in token an account exchange presents; "" when it carries none.
[[nodiscard]] std::string signInTokenOf(const Request& request);

// Sorts the identity service's writes of callers not signed in into their lanes (see
// Lane) from their own bytes and what the server has lately seen of the tokens it made. A
// refresh or sign-out with a sealed token of a family not known revoked (and not retired
// past its grace), a code it sealed and a sign-in token it signed, neither spent, are
// vouched for, a few bearing one token at once; a token or code it cannot have made, or
// knows dead, is answered by its route at once, without the database; a retired token late
// for its grace (a lost reply's hand-back, or a theft found out) and a token of a server
// before seals wait with the doubtful. What the database tells of each token is learnt as
// the route answers it.
class IdentityLanes {
public:
    IdentityLanes(const refresh::RefreshTokens& refreshTokens, const TokenSigner& signer, std::int64_t graceMs,
        std::function<std::int64_t()> nowMs);
    ~IdentityLanes();
    IdentityLanes(const IdentityLanes&) = delete;
    IdentityLanes& operator=(const IdentityLanes&) = delete;

    enum class Sort {
        // Its route answers it without the database.
        atOnce,
        vouched,
        doubtful,
        // As many bearing its token are under way already: it is to come again.
        underWayAlready,
    };
    struct Sorted {
        Sort sort = Sort::doubtful;
        // Held while a vouched request is under way.
        std::shared_ptr<void> ticket;
    };
    [[nodiscard]] Sorted sort(const Request& request) const;

    // A one-time code for a sign-in, sealed so that one made up is told at once.
    [[nodiscard]] std::string newCode() const;
    [[nodiscard]] bool isOurCode(const std::string& code) const;
    // What is known without the database: a refresh token of a revoked family, a code or
    // sign-in token spent.
    [[nodiscard]] bool isRevoked(const std::string& refreshToken) const;
    [[nodiscard]] bool isSpentCode(const std::string& code) const;
    [[nodiscard]] bool isSpentSignIn(const std::string& signInId) const;

    // What the database told of a token once it was answered.
    void refreshed(const std::string& refreshToken, refresh::Outcome outcome) const;
    void signedOut(const std::string& refreshToken) const;
    void codeSpent(const std::string& code) const;
    void signInSpent(const std::string& signInId) const;

private:
    [[nodiscard]] Sorted vouchedFor(const std::string& key, int maxAtOnce) const;
    [[nodiscard]] Sorted sortRefresh(const std::optional<std::string>& refreshToken) const;

    const refresh::RefreshTokens& m_refreshTokens;
    const TokenSigner& m_signer;
    const std::string m_codeKey;
    const std::int64_t m_graceMs;
    const std::function<std::int64_t()> m_nowMs;
    const std::shared_ptr<RecentTokens> m_recent;
};

}
