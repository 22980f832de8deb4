#pragma once

#include "server/http_message.h"

#include <vector>

namespace pemmo::server {

struct ServerContext;

// The backend service beside the store:
// - GET "/v1/push/live": a never-ending text stream; "event: inbox" lines when the
//   caller's inbox has news, ": keep-alive" lines every 25 s;
// - POST "/v1/push/nudge" {"to"}: announces a new note to that user (rate-limited);
// - GET "/v1/league?uids=a,b": the week's points of the caller and those of the named
//   users who are the caller's friends, with the week's end; POST "/v1/league/add"
//   {"kind"}: one scoring action (rate-limited, capped per kind and day);
// - POST "/v1/marks": an error report, with an identity token or the configured token;
// - the treasure hunt (hunt_routes.h) and the invite page (invite_page.h).
[[nodiscard]] std::vector<Route> backendRoutes(const ServerContext& context);

}
