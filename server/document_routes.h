#pragma once

#include "server/http_message.h"

namespace pemmo::server {

struct ServerContext;

// The document store under "/v1/projects/<project>/databases/(default)/documents":
// get, list, create, patch, delete and commit, each for a signed-in caller and under
// the access rules. Any project id is taken; one server holds one store.
[[nodiscard]] Route documentRoutes(const ServerContext& context);

}
