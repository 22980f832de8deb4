#pragma once

#include "server/http_message.h"

#include <vector>

namespace pemmo::server {

struct ServerContext;

// The treasure hunt:
// - GET "/v1/hunt?have=a,b&tz=m": the patches friends buried for the caller (until they
//   expire), the digs left on the caller's local day, and the caller's own patches out;
// - POST "/v1/hunt/dig" {"from", "cell", "tz", "have"}: one dig; 404 when the patch is
//   gone, 409 when the cell was dug, 429 when the day's digs are spent;
// - POST "/v1/hunt/bury" {"to", "name", "pet", "pool"}: four finds of the pool buried
//   for a friend who has added the caller; 409 while the last patch for them is open.
[[nodiscard]] std::vector<Route> huntRoutes(const ServerContext& context);

}
