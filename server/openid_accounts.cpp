/*
 * Looks up the uid kept for an issuer and subject, refreshing its e-mail and name, or makes a new
 * account under a random uid.
 */
#include "server/openid_accounts.h"

#include "server/token_signer.h"

namespace pemmo::server::tables {

Account openIdAccount(SqlConnection& sql, const IdClaims& claims, std::int64_t nowMs)
{
    // Taken before the SELECT, so two first sign-ins of one person at once cannot both find no row
    // and make two accounts.
    sql.lockKeys({ "openid " + claims.issuer + " " + claims.subject });
    // For an e-mail without an @, find gives npos and substr keeps it whole.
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
