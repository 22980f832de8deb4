#pragma once

#include "server/database.h"
#include "server/id_token.h"

#include <cstdint>
#include <string>

namespace pemmo::server {

namespace tables {

// The account of that person at that provider, made on their first sign-in; the e-mail
// and name it shows follow what the provider said last.
[[nodiscard]] Account openIdAccount(SqlConnection& sql, const IdClaims& claims, std::int64_t nowMs);

}

}
