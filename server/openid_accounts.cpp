#include "server/openid_accounts.h"

#include "server/token_signer.h"

namespace pemmo::server::tables {

namespace {

// Sign-ins abandoned at the provider go with the next one begun, an hour after expiry.
constexpr std::int64_t keepExpiredMs = 3'600'000;

}

void insertOpenIdLogin(SqlConnection& sql, const std::string& stateHash, const OpenIdLogin& login)
{
    sql.exec("DELETE FROM openid_sign_ins WHERE expires_ms < $1", { login.expiresMs - keepExpiredMs });
    sql.exec("INSERT INTO openid_sign_ins (state_hash, browser_hash, nonce, verifier, client_id, redirect_uri,"
             " challenge, pet_state, invite_code, invite_key, expires_ms)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
        { stateHash, login.browserHash, login.nonce, login.verifier, login.clientId, login.redirectUri,
            login.challenge, login.petState, login.inviteCode, login.inviteKey, login.expiresMs });
}

std::optional<OpenIdLogin> takeOpenIdLogin(SqlConnection& sql, const std::string& stateHash, std::int64_t nowMs)
{
    const auto rows = sql.query("DELETE FROM openid_sign_ins WHERE state_hash = $1 RETURNING browser_hash, nonce,"
                                " verifier, client_id, redirect_uri, challenge, pet_state, invite_code, invite_key,"
                                " expires_ms",
        { stateHash });
    if (rows.empty())
        return std::nullopt;
    const auto& row = rows.front();
    const auto text = [&row](std::size_t column) { return row.at(column).value_or(""); };
    OpenIdLogin login { text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
        std::stoll(row.at(9).value_or("0")) };
    if (login.expiresMs < nowMs)
        return std::nullopt;
    return login;
}

Account openIdAccount(SqlConnection& sql, const IdClaims& claims, std::int64_t nowMs)
{
    sql.lockKeys({ "openid " + claims.issuer + " " + claims.subject });
    const std::string name = claims.name.empty() ? claims.email.substr(0, claims.email.find('@')) : claims.name;
    const auto rows = sql.query("SELECT uid FROM openid_accounts WHERE issuer = $1 AND subject = $2",
        { claims.issuer, claims.subject });
    if (!rows.empty()) {
        const std::string uid = rows.front().at(0).value_or("");
        sql.exec("UPDATE openid_accounts SET email = $1, name = $2 WHERE uid = $3", { claims.email, name, uid });
        return { uid, claims.email, name };
    }
    const Account account { randomToken(21), claims.email, name };
    insertAccount(sql, { account.uid, "openid:" + account.uid, name }, nowMs);
    sql.exec("INSERT INTO openid_accounts (issuer, subject, uid, email, name) VALUES ($1, $2, $3, $4, $5)",
        { claims.issuer, claims.subject, account.uid, claims.email, name });
    return account;
}

}
