#pragma once

#include "server/http_message.h"

namespace pemmo::server {

struct ServerContext;

// The page behind an invite link, "/f/<code>?k=<key>": it names the code's owner and
// lets the person who opened it sign in on this server (the development identity, so
// only on the server's own computer); signing in sends the owner a "hello" note that
// carries the key, written by the server with the opener's own uid, and announces it.
[[nodiscard]] Route invitePage(const ServerContext& context);

}
